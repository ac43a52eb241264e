#pragma once

#include <QPointer>

class QWidget;

// Installs what the core asks of the desktop: the real message boxes, the
// default handlers for addresses, the clipboard, the console window of
// programs started without a terminal, starting other programs and the Open
// dialog that looks for a document's companion file. A desktop service
// already given (a test's) is kept. Safe to call more than once. From then
// on a problem of the settings store met anywhere is shown once the program
// waits for events again (see showSettingsProblem).
void installDesktopIntegration();

// Shows the settings store's problem as a warning, when one has been met and
// not shown yet (Settings::takeStoreProblem).
void showSettingsProblem();

// The window a message box or dialog shown now belongs to, the one it
// blocks: the dialog that waits for an answer, else the window given to a
// MessageBoxOwner, else the active window, else the main window (when the
// active window is another program's, a program's output window, the splash
// or none). The window manager keeps a box above the window it belongs to.
// A box that comes while that window is not the active one brings the
// window to the front with it. Null only when no window of the program is
// shown.
QWidget *dialogOwner();

// While it lives, message boxes belong to the window given (unless a dialog
// waits for an answer): one that has just been shown or raised and that the
// window manager may not have made active yet, or the window the questions
// are about whichever window is active. After a box the window it belongs
// to comes up in front and active again.
class MessageBoxOwner
{
public:
    explicit MessageBoxOwner(QWidget *window);
    ~MessageBoxOwner();
    MessageBoxOwner(const MessageBoxOwner &) = delete;
    MessageBoxOwner &operator=(const MessageBoxOwner &) = delete;

private:
    QPointer<QWidget> m_previous;
};
