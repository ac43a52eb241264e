#pragma once

#include <QHash>
#include <QString>
#include <functional>

// commands by name: the handlers that the parts of the program register for
// the main window's menu items and toolbar buttons.
class CommandTable
{
public:
    void set(const QString &name, std::function<void()> handler);
    bool has(const QString &name) const;
    // runs the handler; false when none is registered.
    bool run(const QString &name) const;

private:
    QHash<QString, std::function<void()>> m_handlers;
};
