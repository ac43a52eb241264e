#include "core/system/handoverserver.h"

#include "core/system/singleinstance.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool peerIsThisUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

} // namespace

HandoverServer::HandoverServer(QObject *parent) : QObject(parent)
{
}

HandoverServer::~HandoverServer()
{
    close();
}

bool HandoverServer::fail(const QString &error)
{
    m_error = error;
    close();
    return false;
}

bool HandoverServer::listen(SingleInstance::HandoverLock held)
{
    close();
    m_error.clear();
    m_heldElsewhere = false;
    QString error;
    const QString lockPath = SingleInstance::lockPath(true, &error);
    if (lockPath.isEmpty())
        return fail(error);
    const QString presencePath = SingleInstance::presencePath(false, &error);
    m_socketPath = QFile::encodeName(SingleInstance::socketPath(false, &error));
    if (m_socketPath.isEmpty() || presencePath.isEmpty())
        return fail(error);

    // Every editor says it is there, for as long as its process lives.
    m_presence = SingleInstance::openLockFile(presencePath, &error);
    if (m_presence < 0)
        return fail(error);
    while (::flock(m_presence, LOCK_SH) != 0) {
        if (errno != EINTR)
            return fail(presencePath + QStringLiteral(": ") + systemError(errno));
    }

    // Only the holder of the lock listens; the lock goes with its process.
    if (held.isHeld()) {
        m_lock = held.release();
        return bindSocket();
    }
    m_lock = SingleInstance::openLockFile(lockPath, &error);
    if (m_lock < 0)
        return fail(error);
    if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        if (cause != EWOULDBLOCK)
            return fail(lockPath + QStringLiteral(": ") + systemError(cause));
        m_heldElsewhere = true;
        m_error = QStringLiteral("Another editor receives the second starts");
        standBy();
        // That editor may have ended in the meantime.
        return isListening();
    }
    return bindSocket();
}

bool HandoverServer::bindSocket()
{
    // A socket left by an editor that ended is replaced; anything else is not
    // touched.
    struct stat st {};
    if (::lstat(m_socketPath.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return fail(QFile::decodeName(m_socketPath) + QStringLiteral(" is not a socket"));
        if (::unlink(m_socketPath.constData()) != 0)
            return fail(QFile::decodeName(m_socketPath) + QStringLiteral(": ") + systemError(errno));
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(m_socketPath.size()) >= sizeof address.sun_path)
        return fail(QFile::decodeName(m_socketPath) + QStringLiteral(": the path is too long for a socket"));
    std::memcpy(address.sun_path, m_socketPath.constData(), size_t(m_socketPath.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(systemError(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, MaxConnections) != 0) {
        const int cause = errno;
        ::close(fd);
        return fail(QFile::decodeName(m_socketPath) + QStringLiteral(": ") + systemError(cause));
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HandoverServer::acceptConnections);
    return true;
}

// The lock is let go when its holder closes the lock file, also when the
// holder's process ends however it ends: each close of the file is a moment
// to try again. Where the system cannot tell of closes, it is tried twice a
// second.
void HandoverServer::standBy()
{
    const QByteArray lockPath = QFile::encodeName(SingleInstance::lockPath());
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0 && ::inotify_add_watch(m_watch, lockPath.constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    if (m_watch >= 0) {
        m_watchNotifier = new QSocketNotifier(qintptr(m_watch), QSocketNotifier::Read, this);
        connect(m_watchNotifier, &QSocketNotifier::activated, this, &HandoverServer::tryTakeOver);
    } else {
        m_retry = new QTimer(this);
        connect(m_retry, &QTimer::timeout, this, &HandoverServer::tryTakeOver);
        m_retry->start(500);
    }
    // The holder may have ended between the first try and the watch.
    tryTakeOver();
}

// Ends the watch on the holder's lock that a window standing by keeps.
void HandoverServer::stopWaiting()
{
    if (m_watchNotifier) {
        m_watchNotifier->setEnabled(false);
        m_watchNotifier->deleteLater();
        m_watchNotifier = nullptr;
    }
    if (m_watch >= 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    if (m_retry) {
        m_retry->deleteLater();
        m_retry = nullptr;
    }
}

void HandoverServer::tryTakeOver()
{
    if (m_watch >= 0) {
        char events[4096];
        while (::read(m_watch, events, sizeof events) > 0) {
        }
    }
    if (m_lock < 0 || !m_heldElsewhere || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
        return;
    m_heldElsewhere = false;
    m_error.clear();
    stopWaiting();
    if (bindSocket())
        Q_EMIT listening();
    else
        Q_EMIT unavailable(m_error);
}

void HandoverServer::close()
{
    while (!m_connections.empty())
        drop(m_connections.front());
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    stopWaiting();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        // The name is still ours while the lock is held.
        ::unlink(m_socketPath.constData());
    }
    if (m_lock >= 0) {
        ::close(m_lock);
        m_lock = -1;
    }
    if (m_presence >= 0) {
        ::close(m_presence);
        m_presence = -1;
    }
    m_heldElsewhere = false;
}

void HandoverServer::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: none left; anything else: try again when told
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        // Descriptors are bounded: the oldest connection makes room. What it
        // has sent is read first, so a go-ahead already there is honoured;
        // one not yet answered is dropped unanswered, and its sender offers
        // its message again.
        if (int(m_connections.size()) >= MaxConnections) {
            Connection *oldest = m_connections.front();
            if (readFrom(oldest, false))
                drop(oldest);
        }
        auto *connection = new Connection;
        connection->fd = fd;
        connection->notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this, [this, connection] { readFrom(connection); });
        connection->timer = new QTimer(this);
        connection->timer->setSingleShot(true);
        connect(connection->timer, &QTimer::timeout, this, [this, connection] { expire(connection); });
        connection->timer->start(m_idleTimeoutMs);
        m_connections.push_back(connection);
    }
}

bool HandoverServer::readFrom(Connection *connection, bool answer)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n == 0) {
            // A sender that confirmed may close at once: what it sent counts.
            // One that gave up before its receipt is dropped with its message.
            if (advance(connection, answer))
                drop(connection);
            return false;
        }
        if (n < 0) {
            drop(connection);
            return false;
        }
        connection->received.append(buffer, n);
        if (connection->received.size() > 4 + SingleInstance::MaxMessage + 1) {
            drop(connection);
            return false;
        }
    }
    return advance(connection, answer);
}

bool HandoverServer::advance(Connection *connection, bool answer)
{
    const QByteArray &in = connection->received;
    if (in.size() < 4)
        return true;
    const quint32 size = (quint32(quint8(in[0])) << 24) | (quint32(quint8(in[1])) << 16)
                         | (quint32(quint8(in[2])) << 8) | quint32(quint8(in[3]));
    const qsizetype whole = 4 + qsizetype(size);
    if (size > quint32(SingleInstance::MaxMessage) || in.size() > whole + (connection->receipted ? 1 : 0)) {
        drop(connection); // too long, or a go-ahead before its receipt
        return false;
    }
    if (in.size() < whole)
        return true;
    if (!connection->receipted) {
        if (!answer)
            return true;
        if (::send(connection->fd, &SingleInstance::Receipt, 1, MSG_NOSIGNAL) != 1) {
            drop(connection);
            return false;
        }
        connection->receipted = true;
        // The sender has its own idle time for the go-ahead, however long
        // the editor was busy before it answered.
        connection->timer->start(m_idleTimeoutMs);
        return true;
    }
    if (in.size() < whole + 1)
        return true;
    const bool goAhead = in.at(whole) == SingleInstance::GoAhead;
    const QString commandLine = QString::fromUtf8(in.constData() + 4, size);
    drop(connection);
    if (goAhead)
        Q_EMIT handedOver(commandLine);
    return false;
}

void HandoverServer::expire(Connection *connection)
{
    // What arrived while the editor was busy is read first: a go-ahead that
    // is already here is honoured, and a message that is whole is answered
    // (its sender has waited for the busy editor) and given its time.
    if (std::find(m_connections.begin(), m_connections.end(), connection) == m_connections.end())
        return;
    if (readFrom(connection) && !connection->timer->isActive())
        drop(connection);
}

void HandoverServer::drop(Connection *connection)
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it == m_connections.end())
        return;
    m_connections.erase(it);
    connection->notifier->setEnabled(false);
    connection->notifier->disconnect(this);
    connection->notifier->deleteLater();
    connection->timer->stop();
    connection->timer->disconnect(this);
    connection->timer->deleteLater();
    ::close(connection->fd);
    delete connection;
}
