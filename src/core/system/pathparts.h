#pragma once

#include <QString>

namespace PathParts {

// Parts of a path. Only "/" separates folders: a backslash is an ordinary
// character of a file name.

// The path without its extension: everything before the last "." that comes
// after the last "/"; the whole path when there is no such dot.
QString withoutExtension(const QString &path);
// The folder: everything before the last "/"; empty without one.
QString folder(const QString &path);
// The base name of the existing file (its name up to the last "."); empty
// when no file is found.
QString baseName(const QString &path);
// The extension of the existing file, without the dot; empty when no file is
// found or its name has no dot.
QString extension(const QString &path);
// baseName and extension look the file up: an existing file is taken as
// named; when it does not exist and its name holds "*" or "?", the first
// matching file of its folder in name order is taken.

// The path without the double quotes around it: every one at its start and
// at its end.
QString withoutQuotes(const QString &path);

} // namespace PathParts
