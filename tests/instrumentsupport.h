#pragma once
// What the tests of the instrument tools share: their dialogs reached
// through the main window's own menu items, and the fixtures.

#include "app/mainwindow/mainwindow.h"
#include "mainwindowsupport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace InstrumentSupport {

inline QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/instruments/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Chooses the Tools menu item and, once its modal window of type T is up,
// runs body on it; the window is closed (Cancel) afterwards when body left
// it open. False when the item was not enabled or no such window came up.
template<typename T>
bool withWindow(MainWindow &w, const QString &item, const std::function<void(T *)> &body)
{
    bool seen = false;
    QTimer::singleShot(0, &w, [&seen, &body] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window)
            return;
        seen = true;
        body(window);
        if (window->isVisible())
            window->reject();
    });
    if (!MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Tools"), item}))
        return false;
    return seen;
}

} // namespace InstrumentSupport
