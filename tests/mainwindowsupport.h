#pragma once
// What the tests that drive the main window share: reaching its menu items
// by their captions, as a user reads them.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace MainWindowSupport {

// A caption as shown: without its "&" marks and without a key text after a tab.
inline QString plainCaption(QString text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text.truncate(tab);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The item of the window's menu bar reached through the captions of path
// (menu, submenus, item), or null. Each menu on the way is read as a user
// reads it, opened: a menu may put its items in as it first opens.
inline QAction *menuItem(const QMainWindow &window, const QStringList &path)
{
    QList<QAction *> actions = window.menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &caption : path) {
        found = nullptr;
        for (QAction *action : std::as_const(actions)) {
            if (!action->isSeparator() && plainCaption(action->text()) == caption) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        if (found->menu())
            Q_EMIT found->menu()->aboutToShow();
        actions = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// Triggers the menu item as a click on it does: its menu is opened first,
// so that whatever updates the items when the menu opens has run.
inline bool triggerMenuItem(const QMainWindow &window, const QStringList &path)
{
    QAction *item = menuItem(window, path);
    if (!item || item->menu())
        return false;
    for (qsizetype depth = 1; depth < path.size(); ++depth) {
        if (QAction *menu = menuItem(window, path.mid(0, depth)); menu && menu->menu())
            Q_EMIT menu->menu()->aboutToShow();
    }
    if (!item->isEnabled())
        return false;
    item->trigger();
    return true;
}

} // namespace MainWindowSupport
