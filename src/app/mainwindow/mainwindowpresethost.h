#pragma once

#include "core/presets/presethost.h"

class MainWindow;

// The main window's host of its preset runs: its document, editor, status
// line and dialogs, with the desktop's services.
PresetHost mainWindowPresetHost(MainWindow *window);
