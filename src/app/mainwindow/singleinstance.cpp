/*
 * Lets a second start pass its command line to an editor already running. The socket name comes
 * from the user id and a hash of the settings file path. handOver is the client side: it sends a
 * length-prefixed UTF-8 message and waits for one receipt byte. HandoverServer takes a lock file
 * before listening. It then buffers each connection until a whole message has arrived, answers it,
 * emits handedOver and disconnects.
 */
#include "app/mainwindow/singleinstance.h"

#include "core/settings/settingsstore.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLockFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>

#include <unistd.h>

// Wire format: a 32-bit big-endian byte count, then the command line in
// UTF-8. The receiver answers with one byte once the message is queued.
namespace {
// Messages above 1 << 20 = 1048576 bytes make the server abort the connection.
constexpr quint32 kMaxMessage = 1 << 20;
constexpr char kReceipt = 'K';
}

namespace SingleInstance {

QString serverName()
{
    const QByteArray store = SettingsStore::instance().filePath().toUtf8();
    // The first 12 hex digits of the SHA-1 of the settings path separate settings stores, and the
    // uid separates users.
    const QByteArray hash = QCryptographicHash::hash(store, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("kantrel-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool handOver(const QString &commandLine, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray payload = commandLine.toUtf8();
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // Big-endian to match the manual decode in readFrom; a 300-byte payload is prefixed 00 00 01
    // 2C.
    out << quint32(payload.size());
    message.append(payload);
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Each wait is bounded by timeoutMs on its own, so the whole hand-over can take longer than
    // one timeout.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char c = 0;
    // Only the receipt byte counts as delivered; any other byte gives false.
    return socket.getChar(&c) && c == kReceipt;
}

} // namespace SingleInstance

HandoverServer::HandoverServer(QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    // Restricts access to the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandoverServer::onNewConnection);
}

HandoverServer::~HandoverServer() = default;

bool HandoverServer::listen(const QString &name)
{
    // The socket file is replaced, not refused, when it exists, so the name
    // is owned through a lock file: only its holder listens. A lock left by
    // an editor that died is taken over (its process no longer runs).
    m_lock = std::make_unique<QLockFile>(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    // A single attempt with no waiting; a held lock means another start owns the name.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // Clears a leftover socket file, and only after the lock is held, so a live listener's name is
    // never removed.
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        return true;
    // The lock is released when listening fails, so a later start can try again.
    m_lock.reset();
    return false;
}

bool HandoverServer::isListening() const { return m_server->isListening(); }
QString HandoverServer::errorString() const { return m_server->errorString(); }

void HandoverServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Read at once because bytes may already be buffered before the readyRead connection
        // existed.
        readFrom(socket);
    }
}

void HandoverServer::readFrom(QLocalSocket *socket)
{
    // Marks a socket whose message has been taken, so further bytes on it are ignored.
    if (socket->property("done").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    // peek leaves the header in the buffer, so a message that is not yet complete is decoded again
    // on the next readyRead.
    QByteArray head = socket->peek(4);
    const quint32 size = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16)
        | (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
    if (size > kMaxMessage) {
        socket->abort();
        return;
    }
    // Since size is at most 1 << 20, adding 4 cannot overflow.
    if (socket->bytesAvailable() < qint64(4 + size))
        return;
    socket->read(4);
    const QString commandLine = QString::fromUtf8(socket->read(size));
    socket->setProperty("done", true);
    socket->putChar(kReceipt);
    socket->flush();
    // Slots on handedOver may let events run, in which the socket can be deleted; the QPointer
    // then reads null.
    QPointer<QLocalSocket> guard(socket);
    Q_EMIT handedOver(commandLine);
    if (guard)
        guard->disconnectFromServer();
}
