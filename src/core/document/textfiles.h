#pragma once

#include "core/base/textencoding.h"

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
bool write(const QString &path, const QString &text, TextEncoding encoding = TextEncoding::Utf8,
           QString *error = nullptr);

} // namespace TextFiles
