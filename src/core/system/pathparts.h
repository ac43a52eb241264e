#pragma once

#include <QString>

// The paths of the outside tools, as stored in the settings (section
// "Options"): a full path of a program or document, or empty when the user
// set none. PathParts::loadToolPaths fills them.
namespace PathParts {
extern QString CsoundPath;   // "Csound"
extern QString Csound2Path;  // "Csound2"
extern QString HelpPath;     // "Help"
extern QString EditorPath;   // "Editor"
extern QString PlayerPath;   // "Player"
} // namespace PathParts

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

// Reads the five tool paths from the settings into PathParts::CsoundPath and
// the others. Errors of the settings store reach the caller.
void loadToolPaths();

} // namespace PathParts
