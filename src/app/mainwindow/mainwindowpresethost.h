#pragma once

class MainWindow;

// Makes the main window the host of every preset run: its document, editor,
// status line and dialogs, with the desktop's services.
void usePresetHostOf(MainWindow *window);
