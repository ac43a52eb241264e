#pragma once
// What the tests of the instrument tools share: their dialogs reached
// through the main window's own menu items, and the fixtures.

#include "app/mainwindow/mainwindow.h"
#include "mainwindowsupport.h"
#include "modalsupport.h"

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
    bool chosen = false;
    const bool seen = ModalSupport::whenModal<T>(
        [&] { chosen = MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Tools"), item}); }, body);
    return chosen && seen;
}

} // namespace InstrumentSupport
