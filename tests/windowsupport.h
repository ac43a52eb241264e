#pragma once
// What the tests of the main window share: a fresh settings file and state
// for each test, message boxes answered by the test, and the window's menus
// opened and their items chosen the way a user does, with the mouse on the
// menu bar and the menus.

#include "app/mainwindow/mainwindow.h"
#include "core/document/document.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "testsettings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace WindowSupport {

// A settings store of a program that has run before: the start shows no
// welcome message (and opens no Preferences dialog beside the window).
inline void markUsedBefore()
{
    SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
}

// Before each test: its own settings file in folder, boxes recorded, no
// start-up document.
inline void resetState(const QString &folder, MessageBoxes &boxes)
{
    TestSettings::useFresh(folder);
    boxes = MessageBoxes();
    boxes.install();
}

// Shows the window and waits until it is on the screen.
[[nodiscard]] inline bool showWindow(QWidget &window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Shows the window, waits until it is on the screen and starts it as the
// program does when no document is named ("/i"); false when it never showed.
[[nodiscard]] inline bool showStarted(MainWindow &window)
{
    if (!showWindow(window))
        return false;
    window.init(QStringLiteral("/i"));
    return true;
}

// The captions of a menu's items in order; "-" for a separator, "" for an
// item that is never shown. A submenu shows as its title followed by ">".
inline QStringList captions(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible())
            out << QString();
        else if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->text() + QStringLiteral(">");
        else
            out << a->text();
    }
    return out;
}

// Opens the menu bar's menu of that title by clicking it; nullptr when there
// is none.
inline QMenu *openMenu(MainWindow &w, const QString &title)
{
    QMenuBar *bar = w.menuBar();
    for (QAction *a : bar->actions()) {
        if (a->text() != title || !a->menu())
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
        if (!QTest::qWaitFor([a] { return a->menu()->isVisible(); }))
            return nullptr;
        return a->menu();
    }
    return nullptr;
}

// The item of an open menu by its caption.
inline QAction *item(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Clicks the item of the open menu; false when it is missing or the menu
// did not close (a disabled item keeps it open).
inline bool choose(QMenu *menu, const QString &caption)
{
    QAction *a = item(menu, caption);
    if (!a)
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    const bool chosen = QTest::qWaitFor([menu] { return !menu->isVisible(); }, 1000);
    if (!chosen)
        menu->close();
    return chosen;
}

// Opens a submenu of an open menu by hovering its item.
inline QMenu *openSubmenu(QMenu *menu, const QString &title)
{
    QAction *a = item(menu, title);
    if (!a || !a->menu())
        return nullptr;
    menu->setActiveAction(a);
    QTest::mouseMove(menu, menu->actionGeometry(a).center());
    QTest::keyClick(menu, Qt::Key_Right);
    if (!QTest::qWaitFor([a] { return a->menu()->isVisible(); }))
        return nullptr;
    return a->menu();
}

// A double click on the widget as a widget gets it from the windowing
// system: a press and a release, then the double click in place of the
// second press, and a release, all within the double-click time.
inline void doubleClick(QWidget *widget, const QPoint &at)
{
    static quint64 time = 1000000;
    time += 100000;
    const QPoint global = widget->mapToGlobal(at);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(time += 20);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// Closes every open menu.
inline void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace WindowSupport
