#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C in a terminal) into a
// Qt signal delivered on the user-interface thread, so the program can close
// its main window the ordinary way instead of dying mid-write.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

    // Starts catching the signals at once, before there is an event loop: a
    // signal caught earlier is delivered when a watcher exists and the event
    // loop runs. The program calls it first thing.
    static void catchSignals();

Q_SIGNALS:
    void terminationRequested();

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};
