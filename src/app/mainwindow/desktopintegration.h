#pragma once

// Installs what the core asks of the desktop: the real message boxes, the
// default handlers for addresses, the clipboard, the console window of
// programs started without a terminal, starting other programs and the Open
// dialog that looks for a document's companion file. A desktop service
// already given (a test's) is kept. Safe to call more than once.
void installDesktopIntegration();
