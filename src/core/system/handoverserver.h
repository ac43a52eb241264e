#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "core/system/singleinstance.h"

#include <deque>

class QSocketNotifier;
class QTimer;

// The running editor's end of the hand-over (see SingleInstance): listens on
// the socket in the user's private runtime folder, takes each second start's
// command line, answers it with the receipt at once and announces it once the
// sender has confirmed the receipt. Messages are taken one at a time in the
// order they arrive. Whether the editor can act on a message now (a dialog
// may be open) is the listener's business: it keeps what it was handed until
// it can, so a second start never waits for a dialog to close.
//
// Only one editor listens per settings file: it holds a lock on the lock file
// beside the socket, which the system lets go when the editor ends. Every
// other editor stands by and takes the socket over as soon as the lock is
// let go, so whichever editor is left receives the second starts; each
// editor also holds a shared lock on the presence file beside it, which
// tells a second start that an editor is there to take over. The
// server holds at most MaxConnections connections at once (a new one pushes
// out the oldest) and drops a connection that has not finished its exchange
// within the idle time. A message longer than a path can be is refused.
class HandoverServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxConnections = 16;
    static constexpr int DefaultIdleTimeoutMs = 5000;

    explicit HandoverServer(QObject *parent = nullptr);
    ~HandoverServer() override;

    // Starts listening. False, with errorString(), when the runtime folder is
    // not the user's own, when another editor listens already (then
    // isHeldByAnotherEditor(), and the server stands by: it listens, and
    // says so with listening(), once that editor has let the name go), or
    // when the socket cannot be made. With the lock the start has held since
    // it was chosen to take the second starts (SingleInstance::claim), it
    // listens under that lock.
    bool listen(SingleInstance::HandoverLock held = {});
    // Stops listening, drops every connection and lets the name go.
    void close();
    bool isListening() const { return m_listener >= 0; }
    QString errorString() const { return m_error; }
    bool isHeldByAnotherEditor() const { return m_heldElsewhere; }

    void setIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }

Q_SIGNALS:
    // One second start's command line (may be empty: just come to the front).
    void handedOver(const QString &commandLine);
    // A server that stood by has taken the name over.
    void listening();
    // A server that stood by could not take the name over: second starts
    // open windows of their own from now on.
    void unavailable(const QString &why);

private:
    struct Connection
    {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        QTimer *timer = nullptr;
        QByteArray received;
        bool receipted = false;
    };

    void acceptConnections();
    // Each is false once the connection is gone (dropped, or its message
    // taken). Without answer, a whole message is not answered with the receipt.
    bool readFrom(Connection *connection, bool answer = true);
    bool advance(Connection *connection, bool answer = true);
    void expire(Connection *connection);
    void drop(Connection *connection);
    bool fail(const QString &error);
    // With the lock held: makes the socket and listens on it.
    bool bindSocket();
    void standBy();
    void tryTakeOver();
    void stopWaiting();

    int m_listener = -1;
    int m_lock = -1;
    int m_presence = -1;
    int m_watch = -1; // inotify on the lock file while standing by
    QSocketNotifier *m_watchNotifier = nullptr;
    QTimer *m_retry = nullptr;
    QByteArray m_socketPath;
    QSocketNotifier *m_notifier = nullptr;
    std::deque<Connection *> m_connections; // oldest first
    int m_idleTimeoutMs = DefaultIdleTimeoutMs;
    QString m_error;
    bool m_heldElsewhere = false;
};
