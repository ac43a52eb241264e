#pragma once

#include "core/base/textencoding.h"
#include "core/document/filesaving.h"

#include <QString>

// Files that go with a document (its instrument data, an exported
// instrument), written the way the document's own file is saved.
namespace TextFiles {

// Replaces the file by the text in the given encoding: a private new file
// renamed into place, or the file written in place after a copy of it was
// kept where a rename would change what it is, so the old file stays whole
// when anything fails. No line break is added. Text that the encoding cannot
// hold (a character above U+00FF for Latin-1) is not written. False, with a
// description in error when given, for an empty path and for a failure.
//
// The name is not the document's own: a symbolic link there is never
// followed and a file of another user's there is never written into; such
// a name is refused, saying what is there, unless the user chose it and
// was asked (chosen), when the entry itself gives way to the new file. The
// file, and the temporary it is written to, are never more open than the
// document's file (document, when known: its file as it was read). Such a
// refusal, or a name that another file took while it was written, sets
// refused (when given), error then being the sentence that says what is
// there; a failure of the system leaves it false.
bool write(const QString &path, const QString &text, TextEncoding encoding = TextEncoding::Utf8,
           QString *error = nullptr, const FileSaving::FileIdentity &document = FileSaving::FileIdentity(),
           bool chosen = false, bool *refused = nullptr);

// The same for bytes already in their encoding.
bool writeBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                const FileSaving::FileIdentity &document = FileSaving::FileIdentity(), bool chosen = false,
                bool *refused = nullptr);

} // namespace TextFiles
