#pragma once

#include <QCursor>
#include <QGuiApplication>

// The busy pointer over every window of the program while an object of this
// class lives: work the user waits on for more than a moment shows it.
// Scoped to the work alone: a question asked on the way is asked after it
// has gone.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
