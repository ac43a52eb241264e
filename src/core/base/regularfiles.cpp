#include "core/base/regularfiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

bool fileError(QString *why, const QString &what, const QString &path, const QString &reason)
{
    QString text = what + QStringLiteral(": ") + path;
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + QLatin1Char(')');
    *why = text;
    return false;
}

namespace {

// What stands at a name that is no regular file, as a refusal says it.
QString notRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a file");
    return QStringLiteral("not a regular file");
}

// Why a read failed: the heading of its message and the reason alone.
struct Failure
{
    QString what = QStringLiteral("Path/File access error");
    QString reason;
};

Failure openFailure(const QString &path, int error)
{
    switch (error) {
    case ENOENT:
        if (!QFileInfo(path).absoluteDir().exists())
            return {QStringLiteral("Path not found"), QString()};
        return {QStringLiteral("File not found"), QString()};
    case ENOTDIR:
        return {QStringLiteral("Path not found"), QString()};
    case EACCES:
    case EPERM:
        return {QStringLiteral("Permission denied"), QString()};
    case ENXIO:
        // A socket, or a device with nothing behind it.
        return {QStringLiteral("Path/File access error"), QStringLiteral("not a regular file")};
    default:
        return {QStringLiteral("Path/File access error"), QString::fromLocal8Bit(std::strerror(error))};
    }
}

bool openRegular(const QString &path, QFile &file, qint64 *size, Failure &failure)
{
    if (path.isEmpty()) {
        failure.reason = QStringLiteral("no file name");
        return false;
    }
    // What is built into the program (a resource) is in its memory: it
    // never waits.
    if (path.startsWith(QLatin1String(":/"))) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failure.reason = QStringLiteral("not found");
            return false;
        }
        if (size)
            *size = file.size();
        return true;
    }
    const QByteArray native = QFile::encodeName(path);
    // What the name leads to is looked at first, so that a device is not
    // even opened (opening some has effects of its own); the handle is
    // looked at again, for what may have taken the name meanwhile.
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        failure = openFailure(path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure.reason = notRegular(st.st_mode);
        return false;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = openFailure(path, errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure.reason = notRegular(st.st_mode);
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        failure.reason = file.errorString();
        ::close(fd);
        return false;
    }
    if (size)
        *size = st.st_size;
    return true;
}

// Reads what the open file holds, up to limit bytes; more is refused
// (refuseLonger) or left unread.
bool readOpen(QFile &file, qint64 limit, bool refuseLonger, QByteArray &bytes, Failure &failure)
{
    QByteArray read;
    constexpr qint64 Piece = qint64(1) << 20;
    // One byte more than the limit tells a longer file (a file that grew
    // since its length was taken, or one whose length says nothing).
    const qint64 wanted = refuseLonger ? limit + 1 : limit;
    while (read.size() < wanted) {
        const qint64 size = read.size();
        const qint64 step = qMin(Piece, wanted - size);
        read.resize(size + step);
        const qint64 got = file.read(read.data() + size, step);
        if (got < 0) {
            failure.reason = file.errorString();
            return false;
        }
        read.resize(size + got);
        if (got == 0)
            break;
    }
    if (refuseLonger && read.size() > limit) {
        failure.reason = QStringLiteral("longer than %1 bytes, more than is read").arg(limit);
        return false;
    }
    bytes = read;
    return true;
}

bool failed(const QString &path, const Failure &failure, QString *why, QString *reason)
{
    if (why)
        fileError(why, failure.what, path, failure.reason);
    if (reason)
        *reason = failure.reason.isEmpty() ? failure.what : failure.reason;
    return false;
}

bool readWith(const QString &path, qint64 limit, bool refuseLonger, QByteArray &bytes, QString *why, QString *reason)
{
    QFile file;
    qint64 size = 0;
    Failure failure;
    if (!openRegular(path, file, &size, failure))
        return failed(path, failure, why, reason);
    if (refuseLonger && size > limit)
        failure.reason = QStringLiteral("longer than %1 bytes, more than is read").arg(limit);
    else if (readOpen(file, limit, refuseLonger, bytes, failure))
        return true;
    return failed(path, failure, why, reason);
}

} // namespace

bool openRegularFile(const QString &path, QFile &file, QString *why, qint64 *size, QString *reason)
{
    Failure failure;
    return openRegular(path, file, size, failure) || failed(path, failure, why, reason);
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *why, qint64 limit, QString *reason)
{
    return readWith(path, limit, true, bytes, why, reason);
}

bool readRegularHead(const QString &path, qint64 count, QByteArray &bytes, QString *why)
{
    return readWith(path, count, false, bytes, why, nullptr);
}

} // namespace Files
