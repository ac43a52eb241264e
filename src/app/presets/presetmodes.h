#pragma once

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

// Both return the process's exit code; an empty path ends at once.
int runOnly(const QString &path);
int quickPreset(const QString &path);

} // namespace PresetModes
