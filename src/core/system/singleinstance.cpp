#include "core/system/singleinstance.h"

#include "core/settings/settingsstore.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SingleInstance {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder is ours when it is a folder, belongs to this user and no one else
// may read, write or enter it. The fallback folder lives in a folder every
// user may write to, so a link planted there is not followed.
bool isPrivateFolder(const QString &path, bool followLink, QString *error)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        if (error)
            *error = path + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    QString why;
    if (!S_ISDIR(st.st_mode))
        why = QStringLiteral("is not a folder");
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("belongs to another user");
    else if ((st.st_mode & 077) != 0)
        why = QStringLiteral("may be entered by other users");
    if (why.isEmpty())
        return true;
    if (error)
        *error = path + QLatin1Char(' ') + why;
    return false;
}

QString baseName()
{
    const QByteArray store = SettingsStore::instance().filePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(store, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("kantrel-") + QString::fromLatin1(hash);
}

bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, 60000)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Connects to the socket, waiting while the editor's queue of new
// connections is full.
bool connectBefore(int fd, const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS)
            return waitFor(fd, POLLOUT, deadline);
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString runtimeFolder(bool create, QString *error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime, true, nullptr))
        return runtime;

    const QString own = QDir::tempPath() + QStringLiteral("/kantrel-") + QString::number(::geteuid());
    if (create && ::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = own + QStringLiteral(": ") + systemError(errno);
        return QString();
    }
    if (!isPrivateFolder(own, false, error))
        return QString();
    return own;
}

QString socketPath(bool create, QString *error)
{
    const QString folder = runtimeFolder(create, error);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + baseName() + QStringLiteral(".socket");
}

QString lockPath(bool create, QString *error)
{
    const QString folder = runtimeFolder(create, error);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + baseName() + QStringLiteral(".lock");
}

QString presencePath(bool create, QString *error)
{
    const QString folder = runtimeFolder(create, error);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + baseName() + QStringLiteral(".editors");
}

bool editorIsPresent()
{
    const QString path = presencePath();
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Each editor holds a shared lock: the exclusive one is refused while
    // any runs. Taken, it goes with the descriptor at once.
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool handOver(const QString &commandLine, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray path = QFile::encodeName(socketPath());
    if (path.isEmpty())
        return false;

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    // Only a socket of this user's is talked to. Where no one listens yet an
    // editor is present, it is taking the name over: it is waited for.
    int fd = -1;
    for (;;) {
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
                return false;
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return false;
            if (connectBefore(fd, address, deadline))
                break;
            ::close(fd);
            fd = -1;
        }
        if (deadline.hasExpired() || !editorIsPresent())
            return false;
        QThread::msleep(25);
    }
    const Descriptor socket(fd);

    // The process at the other end must be this user's too.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return false;

    const QByteArray payload = commandLine.toUtf8();
    if (payload.size() > MaxMessage)
        return false;
    QByteArray message(4, Qt::Uninitialized);
    const quint32 length = quint32(payload.size());
    message[0] = char(length >> 24);
    message[1] = char(length >> 16);
    message[2] = char(length >> 8);
    message[3] = char(length);
    message += payload;
    if (!sendAll(socket.get(), message, deadline))
        return false;

    char answer = 0;
    for (;;) {
        const ssize_t n = ::recv(socket.get(), &answer, 1, 0);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket.get(), POLLIN, deadline))
            continue;
        return false; // closed, failed, or too late: the editor drops the message
    }
    if (answer != Receipt)
        return false;
    return sendAll(socket.get(), QByteArray(1, GoAhead), deadline);
}

} // namespace SingleInstance
