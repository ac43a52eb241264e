/*
 * Builds the hooks that preset code uses to reach the desktop and the main window. Desktop gives
 * defaults that need no window. SetMainWindow layers window-bound hooks over a fresh Desktop set
 * and stores the result as the shared host that Host returns, which is created on first use.
 */
#include "presethost.h"

#include "documents/documentstate.h"
#include "platform/desktop.h"
#include "shell/editorcontrol.h"
#include "shell/filedialogs.h"
#include "shell/frmeditor.h"
#include "shell/pathparts.h"
#include "shell/shellexec.h"

#include <QApplication>
#include <QPointer>

PresetHost PresetHost::Desktop()
{
    PresetHost host;
    host.mainWindowActive = [] { return false; };
    host.setClipboardText = [](const QString &text) { Platform::SetClipboardText(text); };
    host.shiftHeld = [] { return PresetSystem::IsKeyDown(16); };
    host.environment = [](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
    host.openDialog = [](const QString &folder, const QString &filter, const QString &title, int index,
                         const QString &proposed) {
        QString f = filter;
        // The dialog is given a local copy of the filter, not the caller's string.
        return Module1::OpenFileDialog(folder, f, title, index, proposed);
    };
    host.saveDialog = [](const QString &folder, const QString &proposed, const QString &title) {
        QString filter;
        qint32 flags = 0;
        // The save dialog always starts with an empty filter and no flags.
        return Module1::SaveFileDialog(folder, proposed, title, filter, flags);
    };
    host.shellExec = [](const QString &file, const QStringList &arguments, const QString &folder, int show) {
        return Module1::ShellExec(QApplication::activeWindow(), QString(), file, arguments, folder, show);
    };
    host.owner = [] { return QApplication::activeWindow(); };
    return host;
}

namespace PresetSystem {

PresetHost &Host()
{
    static PresetHost host = PresetHost::Desktop();
    return host;
}

void SetHost(const PresetHost &host)
{
    Host() = host;
}

void SetMainWindow(frmEditor *window)
{
    // Starting from a fresh Desktop set drops whatever SetHost put in before.
    PresetHost host = PresetHost::Desktop();
    // The guarded pointer turns null once the window is destroyed, so each hook then does nothing
    // or returns an empty string or false.
    QPointer<frmEditor> w(window);
    host.mainWindowActive = [w] { return w && w->isActiveWindow(); };
    host.minimizeMainWindow = [w] {
        if (w)
            w->showMinimized();
    };
    host.saveDocument = [w] {
        if (w)
            w->SaveFile(Module1::CurrentFile);
    };
    host.setStatusText = [w](const QString &text) {
        if (w)
            w->SetStatusText(text);
    };
    host.selectedText = [w] { return w && w->TxtEdit() ? w->TxtEdit()->selText() : QString(); };
    host.wholeText = [w] { return w && w->TxtEdit() ? w->TxtEdit()->text() : QString(); };
    // With no active window, the main window becomes the owner.
    host.owner = [w]() -> QWidget * { return QApplication::activeWindow() ? QApplication::activeWindow() : w.data(); };
    Host() = host;
}

} // namespace PresetSystem
