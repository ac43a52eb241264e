/*
 * Ties the main window's menu items and toolbar buttons to the named handlers of a CommandTable.
 * addCommand creates each item disabled and records its rule. setCommand registers or clears a
 * handler and then calls refresh(), which enables an item or button only when a handler exists and
 * its rule allows it. Toolbar buttons map to command names through a fixed table, with an optional
 * second command used when Ctrl is held. The editing buttons follow handler presence alone:
 * setCommand updates them, and refresh() leaves them as they are.
 */
#include "app/mainwindow/commanddispatch.h"

#include "app/mainwindow/maintoolbar.h"

#include <QAction>
#include <QMenu>

namespace {
// Toolbar buttons and the commands they run (plain, with Ctrl).
struct ButtonCommand
{
    const char *key;
    const char *plain;
    // A null ctrl entry means a Ctrl-click runs the plain command.
    const char *ctrl;
};
constexpr ButtonCommand kButtonCommands[] = {
    {"cut", "mnuEditItem0", nullptr},      {"copy", "mnuEditItem1", nullptr},
    {"paste", "mnuEditItem2", nullptr},    {"comment", "mnuComment", "mnuUncomment"},
    {"find", "mnuFind", "mnuReplace"},     {"undo", "mnuUndo", nullptr},
    {"redo", "mnuRedo", nullptr},          {"orchestra", "mnuOrchestra", nullptr},
    {"score", "mnuScore", nullptr},        {"fontsize", "mnuFontSize0", "mnuFontSize1"},
    {"runcsound", "mnuRunCsound", nullptr}, {"code", "mnuCodeRes", "mnuCodeResAdd"},
    {"slider", "mnuInstrGUI", "mnuInstrEdit"}, {"cshelp", "mnuCsHelp", nullptr},
};
// Buttons whose enabled state the editing commands keep up to date.
bool isEditingButton(const QString &key)
{
    // The list is built once and shared by every call.
    static const QStringList keys = {QStringLiteral("cut"), QStringLiteral("copy"), QStringLiteral("paste"),
                                     QStringLiteral("undo"), QStringLiteral("redo")};
    return keys.contains(key);
}
} // namespace

CommandDispatch::CommandDispatch(MainToolbar *toolbar, QObject *parent)
    : QObject(parent), m_toolbar(toolbar)
{
}

QAction *CommandDispatch::addCommand(QMenu *menu, const QString &name, const QString &caption,
                                     const QKeySequence &shortcut, bool designedEnabled)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // The name is captured by value, so the item runs whatever handler is registered at click
    // time, or nothing if none is.
    connect(a, &QAction::triggered, this, [this, name] { run(name); });
    m_actions.insert(name, a);
    m_ruleEnabled.insert(name, designedEnabled);
    // The item stays disabled until refresh() finds a handler for it.
    a->setEnabled(false);
    return a;
}

void CommandDispatch::setCommand(const QString &name, std::function<void()> handler)
{
    m_commands.set(name, std::move(handler));
    for (const ButtonCommand &bc : kButtonCommands) {
        const QString key = QLatin1String(bc.key);
        // For the editing buttons, the enabled state tracks only whether a handler is registered;
        // their rule is ignored.
        if (isEditingButton(key) && name == QLatin1String(bc.plain))
            m_toolbar->setButtonEnabled(key, m_commands.has(name));
    }
    refresh();
}

void CommandDispatch::refresh()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(m_commands.has(it.key()) && m_ruleEnabled.value(it.key(), true));
    for (const ButtonCommand &bc : kButtonCommands) {
        const QString key = QLatin1String(bc.key);
        if (isEditingButton(key))
            continue;
        const QString plain = QLatin1String(bc.plain);
        // Each button follows its plain command only. Its Ctrl command's handler and rule play no
        // part.
        m_toolbar->setButtonEnabled(key, m_commands.has(plain) && m_ruleEnabled.value(plain, true));
    }
}

bool CommandDispatch::toolbarClick(const QString &key, bool ctrl)
{
    for (const ButtonCommand &bc : kButtonCommands) {
        if (key != QLatin1String(bc.key))
            continue;
        // Returns true for any known button, even when run() finds no handler for the command.
        run(QLatin1String(ctrl && bc.ctrl ? bc.ctrl : bc.plain));
        return true;
    }
    return false;
}
