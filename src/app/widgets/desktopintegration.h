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

// While it lives, message boxes belong to the window given: one that has
// just been shown or raised and that the window manager may not have made
// active yet. Otherwise a box belongs to the active window. After a box the
// window it belongs to comes up in front and active again.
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
