#include "app/presets/presetmodes.h"

#include "app/widgets/desktopintegration.h"
#include "app/presets/desktoppresethost.h"
#include "app/presets/preseteditor.h"
#include "app/presets/quickpresetrunner.h"
#include "app/presets/runcsounddialog.h"
#include "app/preferences/preferencesdialog.h"
#include "core/document/doctypes.h"
#include "core/document/document.h"
#include "core/presets/presethost.h"
#include "core/presets/presetrunner.h"
#include "core/system/desktop.h"
#include "core/system/filenames.h"
#include "core/system/hiddenprogram.h"
#include "core/system/terminalstart.h"
#include "app/widgets/messages.h"
#include "core/system/toolpaths.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>

namespace PresetModes {

namespace {

// How often a mode whose window has closed looks whether it may end.
constexpr int StartCheckMs = 50;

// Presets and Run Csound work on the file, with no main window: nothing is
// selected and nothing is saved first; the file dialogs of the macros and
// the Preferences dialog (offered for a tool path not set) are there as in
// the editor, over the mode's own window.
PresetHost useDocument(Document &document, const QString &path)
{
    // Message boxes, the desktop and our console, as the editor has them.
    installDesktopIntegration();
    describeDocument(document, path);
    PresetHost host = desktopPresetHost();
    host.tools = ToolPaths::fromSettings();
    host.document = &document;
    host.showPreferences = [] {
        PreferencesHost preferences;
        preferences.icon = QApplication::windowIcon();
        // Over the mode's window, which waits for it.
        PreferencesDialog dialog(preferences, QApplication::activeModalWidget());
        dialog.exec();
    };
    host.openPresetEditor = [tools = host.tools](const QString &name) {
        PresetEditor editor(tools);
        editor.selectPreset(name);
        editor.exec();
    };
    return host;
}

// Whether a window of the program is on the screen: the mode's own, a box
// or our console, not a pop-up or a tooltip.
bool windowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
            return true;
    }
    return false;
}

// Runs until the last window is closed and nothing started is left to be
// told of: a program started on our console keeps running, and is shown,
// after the mode's own window has gone; a terminal that has not run its
// program yet, a program started without a window that still runs, or a
// desktop's handler that has not ended, is waited for,
// however long it takes, so that one that fails is still said (on our
// console, or in a box). A request to end (log-out, kill) ends the wait.
int whileWindowsAreOpen()
{
    const auto over = [] {
        return !windowShown() && !Shell::terminalStartsPending() && !Platform::handOffsPending()
               && !Shell::hiddenProgramsPending();
    };
    if (over())
        return 0;
    // Qt's own end at the last window closed knows nothing of the starts.
    const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const auto restore = qScopeGuard([quitOnLastWindow] { QApplication::setQuitOnLastWindowClosed(quitOnLastWindow); });
    QTimer check;
    check.setInterval(StartCheckMs);
    QObject::connect(&check, &QTimer::timeout, [&over] {
        if (over())
            QCoreApplication::quit();
    });
    check.start();
    return QApplication::exec();
}

// A file whose name on the command line could not be decoded (bytes that are
// not valid UTF-8 come as replacement characters) is refused, with why.
bool refusesName(const QString &path, const FileNames::UnreadableName &unreadable)
{
    const QString why = FileNames::unreadableNameText(unreadable);
    if (why.isEmpty())
        return false;
    installDesktopIntegration();
    Platform::showMessage(QStringLiteral("Unable to open ") + path + QStringLiteral(".\r\n\r\n") + why,
                          Platform::MessageIcon::Warning);
    return true;
}

} // namespace

void describeDocument(Document &document, const QString &path)
{
    document.setPath(path);
    document.setType(DocTypes::documentTypeOf(path));
}

int runOnly(const QString &path, const FileNames::UnreadableName &unreadable)
{
    if (path.trimmed().isEmpty())
        return 0;
    if (refusesName(path, unreadable))
        return 1;
    Document document;
    const PresetHost host = useDocument(document, path);
    {
        RunCsoundDialog dialog(host);
        dialog.setRunOnly();
        dialog.exec();
    }
    return whileWindowsAreOpen();
}

int quickPreset(const QString &path, const FileNames::UnreadableName &unreadable)
{
    if (path.trimmed().isEmpty())
        return 0;
    if (refusesName(path, unreadable))
        return 1;
    Document document;
    const PresetHost host = useDocument(document, path);
    {
        QuickPresetRunner runner(path);
        runner.setRunHandler([&host](const QString &name, bool confirm, bool editOnly) {
            PresetRunner(host).runPreset(name, confirm, editOnly);
        });
        runner.exec();
    }
    return whileWindowsAreOpen();
}

} // namespace PresetModes
