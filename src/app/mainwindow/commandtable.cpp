/*
 * Keeps one handler per command name. Setting an empty function removes the name, so has() is true
 * only while a callable handler is stored.
 */
#include "app/mainwindow/commandtable.h"

void CommandTable::set(const QString &name, std::function<void()> handler)
{
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
}

bool CommandTable::has(const QString &name) const { return m_handlers.contains(name); }

bool CommandTable::run(const QString &name) const
{
    const auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd())
        return false;
    // A copy: the handler may replace itself while it runs.
    const std::function<void()> handler = *it;
    handler();
    return true;
}
