#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

#include "app/commands/commandid.h"

class QAction;
class QMenu;
class QWidget;

// The main window's commands: one QAction per command, made from one table
// of captions, keys and images. Menus, the toolbar, pop-ups and keys all use
// these actions, so each key is declared once and every place shows the
// same state.
//
// A command is enabled when it has a handler, its permission allows it
// (the designed state, then what the document type decides) and its rule,
// when it has one, holds. Rules are asked again whenever a menu opens, a key
// is about to be matched against the shortcuts and a toolbar button is used,
// so the state is current at the moment it counts.
class CommandRegistry : public QObject
{
    Q_OBJECT
public:
    // The actions' shortcuts work anywhere in window.
    explicit CommandRegistry(QWidget *window);
    ~CommandRegistry() override;

    QAction *action(CommandId id) const;

    // What the command does; an empty handler leaves the command disabled.
    void setHandler(CommandId id, std::function<void()> handler);
    bool hasHandler(CommandId id) const;
    // A condition asked each time the states are brought up to date.
    void setRule(CommandId id, std::function<bool()> rule);
    // The part of the state that is set at chosen moments (the designed
    // state; the document type's decision).
    void setAllowed(CommandId id, bool allowed);
    bool isAllowed(CommandId id) const;

    // Runs the command when it is enabled at this moment; false otherwise.
    bool run(CommandId id);

    // Brings the enabled states up to date.
    void updateEnabled();
    void updateEnabled(std::initializer_list<CommandId> ids);

    // Adds the commands to the menu in order; CommandRegistry::separator
    // adds a separator.
    static constexpr CommandId separator = CommandId::Count;
    void addTo(QMenu *menu, std::initializer_list<CommandId> ids) const;

    // The key of the toolbar button that shows the command's state and runs
    // it; empty when no button does.
    static QString toolbarButton(CommandId id);
    // The command the toolbar button with that key runs, with Ctrl held or
    // not; none for a button that runs no command.
    static std::optional<CommandId> toolbarCommand(QStringView key, bool ctrl);

private:
    struct Entry {
        QAction *action = nullptr;
        std::function<void()> handler;
        std::function<bool()> rule;
        bool allowed = true;
    };
    Entry &entry(CommandId id) { return m_entries[size_t(id)]; }
    const Entry &entry(CommandId id) const { return m_entries[size_t(id)]; }
    bool refresh(CommandId id);
    void triggered(CommandId id);

    std::array<Entry, size_t(CommandId::Count)> m_entries;
};
