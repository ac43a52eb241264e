#pragma once

#include "core/system/filenames.h"

#include <QString>

class Document;

// The two ways the program runs without its main window: the Run Csound
// dialog alone ("/r FILE") and the quick preset runner ("/p FILE"). Each
// works on the file named on the command line, loads the tool paths, shows
// its one window and returns when the program is to end: when that window
// has closed and no window of a program it started (our console) is left
// open.
namespace PresetModes {

// The document of the file: its path, and its type by its extension.
void describeDocument(Document &document, const QString &path);

// Both return the process's exit code; an empty path ends at once. A path
// with a name that could not be read off the command line (unreadable, from
// its bytes) is refused, as the editor refuses it: it would lead to no file,
// or to another one whose name reads the same.
int runOnly(const QString &path, const FileNames::UnreadableName &unreadable = {});
int quickPreset(const QString &path, const FileNames::UnreadableName &unreadable = {});

} // namespace PresetModes
