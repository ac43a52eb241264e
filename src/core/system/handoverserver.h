#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QSocketNotifier;
class QTimer;

// The running editor's end of the hand-over (see SingleInstance): listens on
// the socket in the user's private runtime folder, takes each second start's
// command line and announces it once the sender has confirmed the receipt.
// Messages are taken one at a time in the order they arrive.
//
// Only one editor listens per settings file: it holds a lock on the lock file
// beside the socket, which the system lets go when the editor ends. The
// server holds at most MaxConnections connections at once (a new one pushes
// out the oldest) and drops a connection that has not finished its exchange
// within the idle time.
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
    // isHeldByAnotherEditor()), or when the socket cannot be made.
    bool listen();
    // Stops listening, drops every connection and lets the name go.
    void close();
    bool isListening() const { return m_listener >= 0; }
    QString errorString() const { return m_error; }
    bool isHeldByAnotherEditor() const { return m_heldElsewhere; }

    void setIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }
    // Asked before a message is receipted: while it answers false (a modal
    // dialog is open), messages wait and their senders may give up.
    void setReadyCheck(std::function<bool()> ready) { m_readyCheck = std::move(ready); }

Q_SIGNALS:
    // One second start's command line (may be empty: just come to the front).
    void handedOver(const QString &commandLine);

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
    // Each is false once the connection is gone (dropped, or its message taken).
    bool readFrom(Connection *connection);
    bool advance(Connection *connection);
    void offerReceipts();
    void expire(Connection *connection);
    void drop(Connection *connection);
    bool fail(const QString &error);

    int m_listener = -1;
    int m_lock = -1;
    QByteArray m_socketPath;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    std::function<bool()> m_readyCheck;
    std::deque<Connection *> m_connections; // oldest first
    int m_idleTimeoutMs = DefaultIdleTimeoutMs;
    QString m_error;
    bool m_heldElsewhere = false;
};
