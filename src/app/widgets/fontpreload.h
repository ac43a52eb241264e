#pragma once

// The desktop's font configuration, read on a thread of its own while the
// program starts.
//
// Reading it (the configuration files and the kept description of every
// installed font) is the longest single step of a start, some 7 ms, and the
// toolkit does it on the window's thread the first time any text is
// measured. Begun before the application object exists, it runs beside the
// toolkit's own start and the splash; the first text then waits only for
// what is left of it. The font library guards its configuration itself, so
// a text measured without waiting is still right: the configuration is then
// read twice and the second copy dropped.
namespace FontPreload {

// Begins the reading. The first line of main().
void begin();
// Waits until the reading has ended. Before the first text is measured; at
// the latest before the application object goes. Does nothing when there is
// nothing to wait for.
void wait();

} // namespace FontPreload
