#pragma once

struct PresetHost;

// The desktop's host with the program's message boxes, file dialogs and the
// Shift key, as every way of running a preset has them, with or without the
// main window.
PresetHost desktopPresetHost();
