/*
 * Builds the preset host a main window lends its preset runs: the desktop host's services, plus
 * the window's document and callbacks into the window, its editor and its status line.
 */
#include "app/mainwindow/mainwindowpresethost.h"

#include "app/mainwindow/mainwindow.h"
#include "app/presets/desktoppresethost.h"
#include "core/document/document.h"
#include "core/presets/presethost.h"
#include "editor/editorcontrol.h"

#include <QPointer>

PresetHost mainWindowPresetHost(MainWindow *window)
{
    PresetHost host = desktopPresetHost();
    host.document = window->document();
    // Each callback checks this guard, which goes null once the window is destroyed; late calls
    // then do nothing or give false or empty text.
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
    host.selectedText = [w] { return w && w->editor() ? w->editor()->selectedText() : QString(); };
    host.wholeText = [w] { return w && w->editor() ? w->editor()->text() : QString(); };
    return host;
}
