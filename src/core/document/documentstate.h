#pragma once

#include <QString>

// The state of the one open document.
namespace CurrentDocument {

// Full path of the current document; empty for an untitled document.
extern QString CurrentFile;
// 0 other text, 1 orchestra, 2 score, 3 unified (6 MIDI and 7 sound for other
// files); 255 asks the user for the type.
extern quint8 CurrentType;
// Line-ending convention of the document: 0 PC (CR LF), 1 UNIX (LF), 2 MAC (CR).
extern int CurrentPlatform;
// The document differs from its saved file.
extern bool Modified;
// The program itself is rewriting the editor's text; the editor's change and
// selection-change events are ignored while it is set.
extern bool Busy;

} // namespace CurrentDocument
