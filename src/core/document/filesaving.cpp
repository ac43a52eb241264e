#include "core/document/filesaving.h"

#include "core/document/keptcopies.h"
#include "core/system/replacementfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FileSaving {

namespace {

const QString kCannotWrite = QStringLiteral("The file cannot be written");
const QString kReplaced = QStringLiteral("The file has been replaced on disk since it was opened.");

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

FileIdentity identityFromStatus(const struct statx &st, bool link)
{
    FileIdentity identity;
    identity.known = true;
    identity.link = link;
    identity.device = quint64(makedev(st.stx_dev_major, st.stx_dev_minor));
    identity.inode = quint64(st.stx_ino);
    if (st.stx_mask & STATX_BTIME)
        identity.birth = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return identity;
}

bool statusOf(int dirFd, const char *path, int flags, struct statx &st)
{
    return ::statx(dirFd, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &st) == 0;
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
Outcome replaceByRename(const QByteArray &target, const struct stat *old, const Contents &contents,
                        FileIdentity &written, QString &error)
{
    ReplacementFile file(target);
    int err = 0;
    if (!file.create(err)) {
        if (err == EACCES || err == EPERM) {
            error = QStringLiteral("The folder ") + QFile::decodeName(file.folder())
                  + QStringLiteral(" does not allow new files, which saving needs.");
        } else {
            error = sentence(kCannotWrite, err);
        }
        return Outcome::Failed;
    }
    const int fd = file.handle();

    // The group and permissions the file will have, before a byte is in it:
    // those of the old file; a group the saver cannot give the new file
    // means the old one must be written in place.
    if (old) {
        struct stat now {};
        if (::fstat(fd, &now) == 0 && now.st_gid != old->st_gid && !file.setGroup(old->st_gid))
            return Outcome::Identity;
    }
    if (!file.setMode(old ? old->st_mode & 0777 : ReplacementFile::newFileMode())) {
        error = sentence(kCannotWrite, errno);
        return Outcome::Failed;
    }

    if (contents.write) {
        QFile device;
        if (!device.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            error = sentence(kCannotWrite, EIO);
            return Outcome::Failed;
        }
        if (!(*contents.write)(device, error))
            return Outcome::Failed;
        if (!device.flush() || device.error() != QFileDevice::NoError) {
            error = kCannotWrite + QStringLiteral(" (") + device.errorString() + QStringLiteral(").");
            return Outcome::Failed;
        }
    } else if (!writeAll(fd, contents.bytes.data(), contents.bytes.size(), err)) {
        error = sentence(kCannotWrite, err);
        return Outcome::Failed;
    }
    written = identityOf(fd);
    if (!file.commit(err)) {
        error = sentence(kCannotWrite, err);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// Writes the file over its old contents, after keeping a copy of them.
// opened is the file as the save found it; another file there now is a
// replaced one (and so is a symbolic link put in its place).
bool writeInPlace(const QByteArray &target, const struct stat &opened, QByteArrayView bytes, FileIdentity &written,
                  bool &replaced, QString &error)
{
    const int fd = ::open(target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        replaced = errno == ELOOP;
        error = sentence(kCannotWrite, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != opened.st_dev || st.st_ino != opened.st_ino) {
        ::close(fd);
        replaced = true;
        error = kReplaced;
        return false;
    }
    int err = 0;
    QByteArray old;
    if (!readAll(fd, old, err)) {
        ::close(fd);
        error = sentence(QStringLiteral("The file cannot be read"), err);
        return false;
    }
    // The old contents are on the disk, with the name of their file, before
    // the file is touched.
    KeptCopy copy;
    if (!copy.keep(target, st, old, bytes, error)) {
        ::close(fd);
        return false;
    }

    // Room for the longer text is taken before a byte is written (the
    // length stays as it is), so a full disk is found while the file is
    // still untouched.
    if (bytes.size() > old.size() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0) {
        const int r = errno;
        if (r != EOPNOTSUPP && r != EINVAL && r != ENOSYS) {
            ::close(fd);
            copy.drop();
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
            copy.drop();
        } else {
            error += QStringLiteral(" Its old contents are kept in ") + copy.path() + QLatin1Char('.');
        }
        return false;
    }
    // The new contents are on the disk: what close says changes nothing.
    written = identityOf(fd);
    ::close(fd);
    copy.drop();
    return true;
}

bool save(const QString &path, const Contents &contents, QString &error, Check *check)
{
    QFileInfo info(path);
    const bool viaLink = info.isSymLink();
    QString resolved = info.absoluteFilePath();
    if (viaLink)
        resolved = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray target = QFile::encodeName(resolved);
    const QByteArray folder = QFile::encodeName(QFileInfo(resolved).absolutePath());

    // The file the document was read from, and no other, is written.
    if (check) {
        check->replaced = false;
        check->found = identityOf(path);
        if (check->expected.known && check->found.known && check->found != check->expected) {
            check->replaced = true;
            error = kReplaced;
            return false;
        }
    }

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
    FileIdentity written;
    bool saved = false;
    bool inPlace = exists && renameChangesFile(st, folder);
    if (!inPlace) {
        const Outcome outcome = replaceByRename(target, exists ? &st : nullptr, contents, written, error);
        inPlace = outcome == Outcome::Identity;
        if (!inPlace && outcome == Outcome::Failed)
            return false;
        saved = outcome == Outcome::Written;
    }
    if (inPlace) {
        bool replaced = false;
        if (contents.write) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            if (!(*contents.write)(buffer, error))
                return false;
            saved = writeInPlace(target, st, buffer.data(), written, replaced, error);
        } else {
            saved = writeInPlace(target, st, contents.bytes, written, replaced, error);
        }
        if (!saved) {
            if (check && replaced) {
                check->replaced = true;
                check->found = identityOf(path);
                error = kReplaced;
            }
            return false;
        }
    }
    written.link = viaLink;
    if (check)
        check->written = written;
    error.clear();
    return true;
}

} // namespace

FileIdentity identityOf(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx st {};
    if (!statusOf(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, st))
        return {};
    if (!S_ISLNK(st.stx_mode))
        return identityFromStatus(st, false);
    struct statx target {};
    // A link that leads nowhere is known by the link itself.
    return identityFromStatus(statusOf(AT_FDCWD, native.constData(), 0, target) ? target : st, true);
}

FileIdentity identityOf(int fd)
{
    struct statx st {};
    return statusOf(fd, "", AT_EMPTY_PATH, st) ? identityFromStatus(st, false) : FileIdentity();
}

bool writeFile(const QString &path, const std::function<bool(QIODevice &file, QString &error)> &write,
               QString &error, Check *check)
{
    Contents contents;
    contents.write = &write;
    return save(path, contents, error, check);
}

bool writeBytes(const QString &path, QByteArrayView bytes, QString &error, Check *check)
{
    Contents contents;
    contents.bytes = bytes;
    return save(path, contents, error, check);
}

QString keptCopiesFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/kantrel/saving");
}

} // namespace FileSaving
