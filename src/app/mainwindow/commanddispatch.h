#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <functional>

#include "app/mainwindow/commandtable.h"

class MainToolbar;
class QAction;
class QMenu;

// The main window's commands: their menu items, the toolbar buttons that
// run them, and whether each is enabled. A command is enabled when a handler
// is registered for it and its rule (document type, File menu state) allows.
class CommandDispatch : public QObject
{
    Q_OBJECT
public:
    CommandDispatch(MainToolbar *toolbar, QObject *parent);

    // Adds a menu item that runs the named command.
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption,
                        const QKeySequence &shortcut = QKeySequence(), bool designedEnabled = true);
    void setCommand(const QString &name, std::function<void()> handler);
    bool run(const QString &name) const { return m_commands.run(name); }
    bool has(const QString &name) const { return m_commands.has(name); }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    void setRuleEnabled(const QString &name, bool on) { m_ruleEnabled.insert(name, on); }
    // Applies handler presence and rules to the items and buttons.
    void refresh();
    // runs the command of a toolbar button (the Ctrl one when ctrl is set and
    // the button has one); false for a button without a command here.
    bool toolbarClick(const QString &key, bool ctrl);

private:
    MainToolbar *m_toolbar;
    CommandTable m_commands;
    QHash<QString, QAction *> m_actions;
    QHash<QString, bool> m_ruleEnabled;
};
