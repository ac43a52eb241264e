#pragma once

class MainWindow;

// The main window's placement, bars, bands, side panel and toggles in the
// settings store: restored when the window is made, stored when it closes.
namespace WindowState {

// Pixels to the stored units of the window's placement and back.
constexpr int TwipsPerPixel = 15;

void restore(MainWindow &w);
// Stores the state and counts the run ("Used").
void save(MainWindow &w);

} // namespace WindowState
