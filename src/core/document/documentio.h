#pragma once

#include "core/document/fileasread.h"
#include "core/document/filesaving.h"
#include "core/base/lineendings.h"
#include "core/base/textencoding.h"

#include <QString>

#include <functional>

class QIODevice;

// Reading a document file into text and writing text back to a file, with
// the encoding and line breaks kept as they were, so that opening and saving
// an unedited file gives back the same bytes.

// A document file as loaded: its text (line breaks as in the file, except
// that a MAC text has its breaks turned into LF), the encoding it was read in
// and the line-ending convention detected from its first line break.
struct LoadedText
{
    // The text as characters; null where loadDocumentBytes gave the UTF-8
    // bytes alone.
    QString text;
    // The number of UTF-16 units of the text.
    qsizetype characters = 0;
    TextEncoding encoding = TextEncoding::Utf8;
    LineEndings::LineEnding platform = LineEndings::LineEnding::PC;
    // The text in UTF-8 when the file is UTF-8 (its bytes, a MAC text's
    // breaks turned into LF), so the editor can take them as they are; empty
    // otherwise. loadDocumentFile leaves it empty for a MAC text.
    QByteArray utf8;
    // The file that was read, so that a save can tell whether the path
    // still leads to it.
    FileSaving::FileIdentity identity;
};

namespace DocumentIo {

// Reads the whole file into out. The bytes are decoded as UTF-8 when they
// are valid UTF-8 (a byte-order mark is kept as a character), else as
// Latin-1. The convention is LineEndings::detectPlatform of the text; a MAC text
// then has its breaks turned into LF (LineEndings::macToUnix).
// Refuses a missing path, a folder, anything that is not a regular file, a
// file that cannot be read and a file that is not text (TextCheck::isText).
// A text with a few stray NULs opens, and they are kept. A path that leads
// nowhere because a name on it is not valid UTF-8 is told as such. On refusal the result is false, error holds a sentence saying
// why and out is left as it was.
bool loadDocumentFile(const QString &path, LoadedText &out, QString &error);
// The same for the document's file as read, open in file (link: it was
// read through a link, which out.identity keeps).
bool loadDocumentFile(const FileAsRead::Handle &file, bool link, LoadedText &out, QString &error);
// The same for a file the editor takes: a UTF-8 file is not decoded (its
// bytes checked in one pass, out.text left null); a Latin-1 file gives its
// text as characters.
bool loadDocumentBytes(const QString &path, LoadedText &out, QString &error);
bool loadDocumentBytes(const FileAsRead::Handle &file, bool link, LoadedText &out, QString &error);

// Writes the text to path in the given encoding, replacing the file the way
// FileSaving does (atomically, or in place where a rename would change what
// the file is; the old file stays whole when anything fails).
// No line-ending conversion takes place. Refuses a text that the encoding
// cannot hold (see firstUnencodable), and one whose bytes the open would
// refuse as not text (TextCheck::isText), without touching the file. On failure
// the result is false, error holds a sentence saying why, and the file on
// disk is as it was. check (see FileSaving::Check) makes sure the file
// written is the one the document was read from.
bool saveDocumentFile(const QString &path, const QString &text, TextEncoding enc, QString &error,
                      FileSaving::Check *check = nullptr);
// The same for bytes already in the file's encoding (the editor's own UTF-8).
bool saveDocumentBytes(const QString &path, QByteArrayView bytes, QString &error,
                       FileSaving::Check *check = nullptr);
// The same for bytes that write gives piece by piece: it is called once with
// the new file open and writes to it what it likes; false from it (with its
// sentence in error) gives the save up, leaving the old file whole.
bool saveDocumentWith(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
                      QString &error, FileSaving::Check *check = nullptr);

// Why a text in these bytes is not written (the open would refuse it as not
// text, TextCheck::isText): "The file was not written: with the NUL
// characters in its text (the first on line N) …". Empty for a text.
QString notTextWritten(QByteArrayView bytes);

// The index of the first character of the text that the encoding cannot
// hold, or -1 when it holds them all: for Latin-1 a character above U+00FF,
// for UTF-8 a lone surrogate.
qsizetype firstUnencodable(const QString &text, TextEncoding enc);

// The one-based line of a character index: the number of line breaks
// before it plus one (CR LF, LF and a lone CR each count as one break).
qsizetype lineOfIndex(const QString &text, qsizetype index);

// The message for a text the encoding cannot hold, naming the character at
// index and its line, e.g. "The character 'Ω' (U+03A9) on line 3 cannot be
// saved in the Latin-1 encoding."
QString unencodableMessage(const QString &text, qsizetype index, TextEncoding enc);

// The display name of an encoding: "UTF-8" or "Latin-1".
QString encodingName(TextEncoding enc);

} // namespace DocumentIo
