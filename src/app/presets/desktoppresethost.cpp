#include "app/presets/desktoppresethost.h"

#include "core/presets/presethost.h"
#include "app/widgets/errorreporter.h"
#include "app/widgets/messages.h"
#include "app/widgets/filedialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// How long the window manager is given to make a window active again.
constexpr int kActivationWaitMs = 2000;

// Runs a dialog or a message box of a run; afterwards the window that was
// active before it is the active one again before the run goes on, as the
// run places its messages by which window is active. The window manager
// activates a window of its own choice when a dialog closes, and takes its
// time.
template<typename Dialog>
auto comingBackAfter(const Dialog &dialog)
{
    const QPointer<QWidget> before = QApplication::activeWindow();
    const auto answer = dialog();
    if (!before || !before->isVisible() || before->isMinimized() || before->isActiveWindow())
        return answer;
    before->raise();
    before->activateWindow();
    QEventLoop wait;
    QTimer::singleShot(kActivationWaitMs, &wait, &QEventLoop::quit);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &wait, [&wait, before] {
        if (!before || before->isActiveWindow())
            wait.quit();
    });
    if (!before->isActiveWindow())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

} // namespace

PresetHost desktopPresetHost()
{
    PresetHost host = PresetHost::desktop();
    host.messagePresenter = [](const QString &text, Platform::MessageKind kind, const QString &title) {
        return comingBackAfter([&] { return Platform::showMessage(text, kind, title); });
    };
    host.reportError = [](const QString &description) {
        comingBackAfter([&] {
            ErrorReporter::reportError(QString(), description, ErrorReporter::ErrorNumber::TypeMismatch);
            return 0;
        });
    };
    host.shiftHeld = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); };
    host.openDialog = [](const QString &folder, const QString &filter, const QString &title, int index,
                         const QString &proposed) {
        return comingBackAfter([&] {
            QString f = filter;
            return FileDialogs::openFileDialog(folder, f, title, index, proposed);
        });
    };
    host.saveDialog = [](const QString &folder, const QString &proposed, const QString &title) {
        return comingBackAfter([&] {
            QString filter;
            qint32 flags = 0;
            return FileDialogs::saveFileDialog(folder, proposed, title, filter, flags);
        });
    };
    return host;
}
