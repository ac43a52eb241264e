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

// A part of the path (documentPath, the open document's path, when path is
// empty; the empty text when that is empty too). Only "/" separates folders: a
// backslash is an ordinary character of a file name.
//   0  the path without its extension: everything before the last "." that
//      comes after the last "/"; the whole path when there is no such dot
//   1  the folder: everything before the last "/"; empty without one
//   2  the base name of the existing file (its name up to the last ".");
//      empty when no file is found
//   3  the path in double quotes when it holds a blank, else unchanged
//   4  the extension of the existing file, without the dot; empty when no
//      file is found or its name has no dot
// Modes 2 and 4 look the file up: an existing file is taken as named; when
// it does not exist and its name holds "*" or "?", the first matching file
// of its folder in name order is taken. Any other mode gives the empty text.
QString filePart(int mode, const QString &path, const QString &documentPath = QString());

// Reads the five tool paths from the settings into PathParts::CsoundPath and
// the others. Errors of the settings store reach the caller.
void loadToolPaths();

} // namespace PathParts
