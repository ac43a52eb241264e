#pragma once

#include "core/document/styledtext.h"
#include "core/base/textencoding.h"
#include "core/document/filesaving.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Writing a copy of the document in another form: in one of the three
// line-ending conventions, as RTF or as an HTML page. The document itself,
// its path and its state are never changed.
namespace DocumentExport {

// The forms, numbered as the items of the File menu's Export submenu.
enum Format : int {
    Pc = 0,
    Unix = 1,
    Mac = 2,
    Rtf = 4,
    Html = 5,
};

// "PC", "UNIX", "MAC", "RTF" or "HTML".
QString formatName(Format format);
// "Export to <format name> format", the title of the save dialog.
QString dialogTitle(Format format);
// What the form adds to the proposed file name: ".rtf", ".html", or nothing
// for the conventions.
QString extension(Format format);
// The file name proposed in the save dialog: the document's path followed
// by the form's extension (the extension alone for an untitled document).
QString proposedName(const QString &documentPath, Format format);
// The HTML page's title for a document path: the path, in double quotes
// when it holds a blank.
QString pageTitle(const QString &documentPath);

// The bytes of a convention's export (Pc, Unix or Mac): the text with every
// line break made that convention's (see LineEndings), in the encoding.
// False, with a sentence in error, when the encoding cannot hold a
// character of the text.
bool conventionBytes(Format format, const QString &text, TextEncoding encoding, QByteArray &bytes, QString &error);

// The bytes of the RTF or HTML export (Rtf or Html): the pages of RtfWriter
// and HtmlWriter, the HTML page titled by pageTitle(documentPath), in the
// encoding, with the program's title as its generator.
QByteArray styledBytes(Format format, const StyledText &text, const QString &documentPath, TextEncoding encoding);

// Writes the bytes of an export to path, replacing a file there atomically
// (a failure leaves it whole). False, with a sentence in error, when the
// file cannot be written. A new file is never more open than the
// document's file (document, when known) is (see FileSaving::Check). path
// is the name the user chose and was asked about: a link there gives way
// to the export, never followed, and so does another user's file.
bool writeExport(const QString &path, const QByteArray &bytes, QString &error,
                 const FileSaving::FileIdentity &document = FileSaving::FileIdentity());

// Gives the next piece of a styled text's cells (see StyledText) in cells,
// replacing what it held; an empty piece ends the text.
using CellReader = std::function<void(QByteArray &cells)>;

// Writes the RTF or HTML export to path as styledBytes would give it, the
// text read piece by piece from read and written as it comes, so that the
// export never holds the text or the page whole; the formats and font are
// those of look. The file is replaced atomically, as by writeExport, and
// is never more open than document.
bool writeStyled(const QString &path, Format format, const StyledText &look, const CellReader &read,
                 const QString &documentPath, TextEncoding encoding, QString &error,
                 const FileSaving::FileIdentity &document = FileSaving::FileIdentity());

} // namespace DocumentExport
