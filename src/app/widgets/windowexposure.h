#pragma once

class QWidget;

// A shown window is painted only once the window system has exposed it; an
// X server exposes a window after it has mapped it, which it tells while the
// event loop runs. Until then a start that keeps the program busy (opening a
// large document, say) leaves the window blank.
namespace WindowExposure {

// Lets the window system expose the shown window, which paints it, serving
// only the window system's own events meanwhile: no input, no timers, no
// sockets. A window that is hidden or minimized, or that is not exposed
// within a moment (a window manager slow to map it), is left to be painted
// when the event loop runs.
void waitUntilExposed(QWidget *window);

// From here on, the memory a window is first painted into is made for its
// whole size, and present, at once, just before that painting: it fills all
// of it, and memory the system hands out page by page as it is first
// written costs far more on some machines (virtual ones above all) than the
// same memory made present in one call. Installed once for the program.
void install();

// What install() does for one window that is about to be painted for the
// first time; nothing for a window painted before, or by other means.
void preparePixels(QWidget *window);

} // namespace WindowExposure
