#pragma once

// Installs what the core asks of the desktop: the real message boxes, the
// default handlers for addresses, the clipboard, the console window of
// programs started without a terminal and the Open dialog that looks for a
// document's companion file. Safe to call more than once.
void installDesktopIntegration();
