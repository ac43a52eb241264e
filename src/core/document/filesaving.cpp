#include "core/document/filesaving.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSaving {

namespace {

const QString kCannotWrite = QStringLiteral("The file cannot be written");

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString sentence(const QString &what, int err)
{
    return what + QStringLiteral(" (") + systemReason(err) + QStringLiteral(").");
}

// The bytes of the new contents: either at hand, or made by a writer that
// wants a device to write them to.
struct Contents
{
    QByteArrayView bytes;
    const std::function<bool(QIODevice &, QString &)> *write = nullptr;
};

bool writeAll(int fd, const char *data, qsizetype size, int &err)
{
    off_t offset = 0;
    while (offset < size) {
        const ssize_t n = ::pwrite(fd, data + offset, size_t(size - offset), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        offset += n;
    }
    return true;
}

bool readAll(int fd, QByteArray &out, int &err)
{
    out.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0)
            return true;
        out.append(chunk, n);
    }
}

// The first bytes of a file's name (whole characters only) that go into the
// names of the files made while it is saved, so that a name as long as the
// system allows still leaves room for what they add to it.
QByteArray namePart(const QByteArray &name)
{
    constexpr qsizetype Limit = 200;
    if (name.size() <= Limit)
        return name;
    qsizetype end = Limit;
    while (end > 0 && (uchar(name[end]) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A rename over the file would give it another identity: another inode for
// its other names, the saver as owner, no special mode bits; or it cannot
// be done at all because the folder takes no new files.
bool renameChangesFile(const struct stat &st, const QByteArray &folder)
{
    if (st.st_nlink > 1 || st.st_uid != ::geteuid())
        return true;
    if (st.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
        return true;
    return ::access(folder.constData(), W_OK | X_OK) != 0;
}

enum class Outcome { Written, Failed, Identity };

// Writes to a new file beside the target and renames it over the target.
Outcome replaceByRename(const QByteArray &target, const QByteArray &folder, const struct stat *old,
                        const Contents &contents, QString &error)
{
    const QByteArray base = namePart(target.mid(target.lastIndexOf('/') + 1));
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/." + base + ".kantrel-"
                  + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM) {
            error = QStringLiteral("The folder ") + QFile::decodeName(folder)
                  + QStringLiteral(" does not allow new files, which saving needs.");
        } else {
            error = sentence(kCannotWrite, err);
        }
        return Outcome::Failed;
    }
    auto giveUp = [&](int err) {
        ::close(fd);
        ::unlink(temporary.constData());
        if (err)
            error = sentence(kCannotWrite, err);
        return Outcome::Failed;
    };

    if (old) {
        // The same permissions and group as before; a group the saver cannot
        // give the new file means the old one must be written in place.
        ::fchmod(fd, old->st_mode & 0777);
        struct stat now {};
        if (::fstat(fd, &now) == 0 && now.st_gid != old->st_gid && ::fchown(fd, uid_t(-1), old->st_gid) != 0) {
            giveUp(0);
            return Outcome::Identity;
        }
    }

    int err = 0;
    if (contents.write) {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return giveUp(EIO);
        if (!(*contents.write)(file, error)) {
            file.close();
            return giveUp(0);
        }
        if (!file.flush() || file.error() != QFileDevice::NoError) {
            error = kCannotWrite + QStringLiteral(" (") + file.errorString() + QStringLiteral(").");
            file.close();
            return giveUp(0);
        }
        file.close();
    } else if (!writeAll(fd, contents.bytes.data(), contents.bytes.size(), err)) {
        return giveUp(err);
    }
    if (::fsync(fd) != 0)
        return giveUp(errno);
    if (::close(fd) != 0) {
        err = errno;
        ::unlink(temporary.constData());
        error = sentence(kCannotWrite, err);
        return Outcome::Failed;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        err = errno;
        ::unlink(temporary.constData());
        error = sentence(kCannotWrite, err);
        return Outcome::Failed;
    }
    syncFolder(folder);
    return Outcome::Written;
}

// Keeps the old contents in a private file while the original is written in
// place; the path of the copy, or an empty string with error set.
QString keepCopy(const QByteArray &old, const QString &name, QString &error)
{
    const QString folder = keptCopiesFolder();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("A copy of the old contents could not be kept in ") + folder
              + QStringLiteral(", so the file was not written.");
        return {};
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray native = QFile::encodeName(folder) + '/' + namePart(QFile::encodeName(name)) + '.'
                                + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const QString copy = QFile::decodeName(native);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        int err = fd < 0 ? errno : 0;
        if (fd >= 0 && (!writeAll(fd, old.constData(), old.size(), err) || ::fsync(fd) != 0)) {
            if (!err)
                err = errno;
            ::close(fd);
            ::unlink(native.constData());
        } else if (fd >= 0) {
            ::close(fd);
            return copy;
        }
        error = QStringLiteral("A copy of the old contents could not be kept (") + systemReason(err)
              + QStringLiteral("), so the file was not written.");
        return {};
    }
    error = QStringLiteral("A copy of the old contents could not be kept, so the file was not written.");
    return {};
}

bool writeInPlace(const QByteArray &target, QByteArrayView bytes, QString &error)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = sentence(kCannotWrite, errno);
        return false;
    }
    int err = 0;
    QByteArray old;
    if (!readAll(fd, old, err)) {
        ::close(fd);
        error = sentence(QStringLiteral("The file cannot be read"), err);
        return false;
    }
    const QString copy = keepCopy(old, QFileInfo(QFile::decodeName(target)).fileName(), error);
    if (copy.isEmpty()) {
        ::close(fd);
        return false;
    }
    auto dropCopy = [&copy] { QFile::remove(copy); };

    // Room for the longer text is taken before a byte is written, so a full
    // disk is found while the file is still untouched.
    if (bytes.size() > old.size()) {
        const int r = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL && r != ENOSYS) {
            if (::ftruncate(fd, off_t(old.size())) != 0) { /* the length is as it was */ }
            ::close(fd);
            dropCopy();
            error = sentence(kCannotWrite, r);
            return false;
        }
    }
    if (!writeAll(fd, bytes.data(), bytes.size(), err) || ::ftruncate(fd, off_t(bytes.size())) != 0
        || ::fsync(fd) != 0) {
        if (!err)
            err = errno;
        int ignored = 0;
        const bool restored = writeAll(fd, old.constData(), old.size(), ignored)
                           && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
        ::close(fd);
        error = sentence(kCannotWrite, err);
        if (restored) {
            dropCopy();
        } else {
            error += QStringLiteral(" Its old contents are kept in ") + copy + QLatin1Char('.');
        }
        return false;
    }
    if (::close(fd) != 0) {
        error = sentence(kCannotWrite, errno) + QStringLiteral(" Its old contents are kept in ") + copy
              + QLatin1Char('.');
        return false;
    }
    dropCopy();
    return true;
}

bool save(const QString &path, const Contents &contents, QString &error)
{
    QFileInfo info(path);
    QString resolved = info.absoluteFilePath();
    if (info.isSymLink())
        resolved = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray target = QFile::encodeName(resolved);
    const QByteArray folder = QFile::encodeName(QFileInfo(resolved).absolutePath());

    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        error = QStringLiteral("The path is not a regular file.");
        return false;
    }
    // A file the user may not write (one marked read-only) is not replaced
    // behind its back, although its folder would allow a rename over it.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
        error = sentence(kCannotWrite, errno);
        return false;
    }
    if (!exists || !renameChangesFile(st, folder)) {
        const Outcome outcome = replaceByRename(target, folder, exists ? &st : nullptr, contents, error);
        if (outcome != Outcome::Identity) {
            if (outcome == Outcome::Written)
                error.clear();
            return outcome == Outcome::Written;
        }
    }
    if (contents.write) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!(*contents.write)(buffer, error))
            return false;
        if (!writeInPlace(target, buffer.data(), error))
            return false;
    } else if (!writeInPlace(target, contents.bytes, error)) {
        return false;
    }
    error.clear();
    return true;
}

} // namespace

bool writeFile(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
               QString &error)
{
    Contents contents;
    contents.write = &write;
    return save(path, contents, error);
}

bool writeBytes(const QString &path, QByteArrayView bytes, QString &error)
{
    Contents contents;
    contents.bytes = bytes;
    return save(path, contents, error);
}

QString keptCopiesFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/kantrel/saving");
}

} // namespace FileSaving
