#pragma once
// What the tests of presets and the tools they start share: presets written
// to the settings, the runs asked for, dialogs answered once they show, the
// program's output windows, and items chosen from a menu with the mouse.

#include "app/widgets/consolewindow.h"
#include "core/settings/settingsstore.h"
#include "modalsupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPair>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace PresetSupport {

// A preset run as the run handler was asked for it.
struct Run
{
    QString name;
    bool confirm;
    bool editOnly;
    bool operator==(const Run &o) const { return name == o.name && confirm == o.confirm && editOnly == o.editOnly; }
};

// A preset of that name with these keys, listed under "Presets".
inline void writePreset(const QString &name, const QList<QPair<QString, QString>> &keys)
{
    SettingsStore::instance().write(QStringLiteral("Presets"), name, QString());
    for (const auto &k : keys)
        SettingsStore::instance().write(name, k.first, k.second);
}

using ModalSupport::whenShown;

// The output windows of programs started on our own console, as shown.
inline QList<ConsoleWindow *> consoles()
{
    QList<ConsoleWindow *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *console = qobject_cast<ConsoleWindow *>(w); console && console->isVisible())
            found << console;
    return found;
}

// The menu's item whose caption (before any tab) is start.
inline QAction *menuItem(QMenu *menu, const QString &start)
{
    for (QAction *a : menu->actions())
        if (a->text().section(QLatin1Char('\t'), 0, 0) == start)
            return a;
    return nullptr;
}

// Clicks that item once the menu shows; true when the menu closed after it.
inline bool chooseFromMenu(QMenu *menu, const QString &start)
{
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        return false;
    QAction *a = menuItem(menu, start);
    if (!a)
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000);
}

} // namespace PresetSupport
