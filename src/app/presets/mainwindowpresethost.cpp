/*
 * Fills the preset host with this program's services. desktopPresetHost starts from
 * PresetHost::desktop() and adds the Shift-key test and the program's open and save dialogs.
 * usePresetHostOf adds a main window's document, focus test, minimizing, saving, status line and
 * editor text, then installs the host through Presets::setHost. The window callbacks hold a
 * QPointer, so once the window is gone they do nothing, report it inactive or return an empty
 * string.
 */
#include "app/presets/mainwindowpresethost.h"

#include "core/document/document.h"
#include "core/presets/presethost.h"
#include "editor/editorcontrol.h"
#include "app/mainwindow/filedialogs.h"
#include "app/mainwindow/mainwindow.h"

#include <QGuiApplication>
#include <QPointer>

PresetHost desktopPresetHost()
{
    PresetHost host = PresetHost::desktop();
    host.shiftHeld = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); };
    host.openDialog = [](const QString &folder, const QString &filter, const QString &title, int index,
                         const QString &proposed) {
        QString f = filter;
        return FileDialogs::openFileDialog(folder, f, title, index, proposed);
    };
    host.saveDialog = [](const QString &folder, const QString &proposed, const QString &title) {
        QString filter;
        qint32 flags = 0;
        return FileDialogs::saveFileDialog(folder, proposed, title, filter, flags);
    };
    return host;
}

void usePresetHostOf(MainWindow *window)
{
    PresetHost host = desktopPresetHost();
    // The document is fixed when the host is installed, while saveDocument asks the window for its
    // document's path at each call.
    host.document = window->document();
    QPointer<MainWindow> w(window);
    host.mainWindowActive = [w] { return w && w->isActiveWindow(); };
    host.minimizeMainWindow = [w] {
        if (w)
            w->showMinimized();
    };
    host.saveDocument = [w] {
        if (w)
            w->saveFile(w->document()->path());
    };
    host.setStatusText = [w](const QString &text) {
        if (w)
            w->setStatusText(text);
    };
    host.selectedText = [w] { return w && w->editor() ? w->editor()->selText() : QString(); };
    host.wholeText = [w] { return w && w->editor() ? w->editor()->text() : QString(); };
    Presets::setHost(host);
}
