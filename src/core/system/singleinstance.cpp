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
    if (S_ISLNK(st.st_mode))
        why = QStringLiteral("is a symbolic link");
    else if (!S_ISDIR(st.st_mode))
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

int openLockFile(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = path + QStringLiteral(": ") + systemError(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        if (error)
            *error = path + QStringLiteral(" is not a lock file of this user's");
        return -1;
    }
    return fd;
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

namespace {

enum class Offer {
    Taken,      // the editor took the command line
    NoListener, // no socket, or no one listens on it
    LetGo,      // the editor let the connection go before it took the
                // command line (it drops the message): offered again
    Refused,    // someone else's socket, or the editor did not answer in time
    TooLong,    // an editor listens, but the command line is longer than a message
};

// Offers the command line to the editor that listens on the socket, if any,
// waiting for it until the deadline (which may be forever: a connection the
// editor's process holds is closed by the system when it ends).
Offer offer(const QString &commandLine, const QDeadlineTimer &deadline)
{
    const QByteArray path = QFile::encodeName(socketPath());
    if (path.isEmpty())
        return Offer::Refused;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return Offer::Refused;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    // Only a socket of this user's is talked to.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return Offer::NoListener;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return Offer::Refused;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return Offer::Refused;
    if (!connectBefore(socket.get(), address, deadline))
        return Offer::NoListener;

    // The process at the other end must be this user's too.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return Offer::Refused;

    const QByteArray payload = commandLine.toUtf8();
    if (payload.size() > MaxMessage)
        return Offer::TooLong;
    QByteArray message(4, Qt::Uninitialized);
    const quint32 length = quint32(payload.size());
    message[0] = char(length >> 24);
    message[1] = char(length >> 16);
    message[2] = char(length >> 8);
    message[3] = char(length);
    message += payload;
    // Closed by the editor before it took the message: it has dropped it.
    const auto letGoOrLate = [&deadline] {
        return deadline.hasExpired() ? Offer::Refused : Offer::LetGo;
    };
    if (!sendAll(socket.get(), message, deadline))
        return letGoOrLate();

    char answer = 0;
    for (;;) {
        const ssize_t n = ::recv(socket.get(), &answer, 1, 0);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(socket.get(), POLLIN, deadline))
                continue;
            return Offer::Refused; // too late: the editor drops the message
        }
        return letGoOrLate();
    }
    if (answer != Receipt)
        return Offer::Refused;
    // A go-ahead that cannot be sent never reached the editor, which then
    // drops the message.
    return sendAll(socket.get(), QByteArray(1, GoAhead), deadline) ? Offer::Taken : letGoOrLate();
}


} // namespace

HandoverLock::~HandoverLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HandoverLock &HandoverLock::operator=(HandoverLock &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int HandoverLock::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

Claim claim(const QString &commandLine, HandoverLock *lock, int waitMs)
{
    const QString lockName = lockPath(true);
    if (lockName.isEmpty())
        return Claim::OnItsOwn;
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        // An editor that listens is waited for as long as it lives.
        switch (offer(commandLine, QDeadlineTimer(QDeadlineTimer::Forever))) {
        case Offer::Taken:
            return Claim::HandedOver;
        case Offer::Refused:
            return Claim::OnItsOwn;
        case Offer::TooLong:
            return Claim::TooLong;
        case Offer::LetGo:
            // It listens, so it lives: offered again, however long that takes.
            deadline = QDeadlineTimer(waitMs);
            QThread::msleep(20);
            continue;
        case Offer::NoListener:
            break;
        }
        // No one listens: whoever takes the lock first is the holder.
        const int fd = openLockFile(lockName);
        if (fd < 0)
            return Claim::OnItsOwn;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!editorIsPresent()) {
                *lock = HandoverLock(fd);
                return Claim::Holder;
            }
            // An editor stands by to take the name over from one that
            // ended: the lock is let go (it watches the file's closes) and
            // that editor is waited for.
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return Claim::OnItsOwn;
        }
        ::close(fd);
        if (deadline.hasExpired())
            return Claim::OnItsOwn;
        QThread::msleep(20);
    }
}

bool handOver(const QString &commandLine, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Where no one listens yet an editor is present, it is taking the name
    // over: it is waited for.
    for (;;) {
        switch (offer(commandLine, deadline)) {
        case Offer::Taken:
            return true;
        case Offer::Refused:
        case Offer::TooLong:
            return false;
        case Offer::LetGo:
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
            continue;
        case Offer::NoListener:
            break;
        }
        if (deadline.hasExpired() || !editorIsPresent())
            return false;
        QThread::msleep(25);
    }
}

} // namespace SingleInstance
