#pragma once

class MainWindow;
struct PresetHost;

// The desktop's host with the program's file dialogs and the Shift key, as
// every way of running a preset has them, with or without the main window.
PresetHost desktopPresetHost();

// Makes the main window the host of every preset run: its document, editor,
// status line and dialogs, with the desktop's services.
void usePresetHostOf(MainWindow *window);
