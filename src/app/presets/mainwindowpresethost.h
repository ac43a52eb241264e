#pragma once

class MainWindow;
struct PresetHost;

// The desktop's host with the program's file dialogs and the Shift key, as
// every way of running a preset has them, with or without the main window.
PresetHost desktopPresetHost();

// The main window's host of its preset runs: its document, editor, status
// line and dialogs, with the desktop's services.
PresetHost mainWindowPresetHost(MainWindow *window);
