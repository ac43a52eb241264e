#pragma once

// Whether the desktop's clipboard holds text, as Paste needs to know.
namespace ClipboardText {

// True when the clipboard offers text. On an X display a clipboard that no
// program holds is told empty from the display itself: asking the toolkit
// for any of its formats first gathers every image format it could read,
// which loads every image plugin on the system, and a clipboard with no
// holder has no text to offer. A clipboard the program holds itself, or one
// another program holds, is asked for its text as usual.
bool available();

} // namespace ClipboardText
