#include "core/document/fileasread.h"

#include "core/system/fileoperations.h"
#include "core/system/replacementfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FileAsRead {

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A folder, open for the calls that work inside it, and a name in it.
struct Entry
{
    QByteArray folderPath;
    QByteArray name;
    int folder = -1;

    Entry() = default;
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;
    ~Entry()
    {
        if (folder >= 0)
            ::close(folder);
    }
    // The entry of path itself (a link, not what it leads to).
    bool open(const QString &path)
    {
        const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        const qsizetype slash = native.lastIndexOf('/');
        folderPath = slash <= 0 ? QByteArray("/") : native.left(slash);
        name = native.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            errno = EINVAL;
            return false;
        }
        folder = ReplacementFile::openFolder(folderPath);
        return folder >= 0;
    }
};

bool statusOf(int folder, const char *name, int flags, struct statx &st)
{
    return ::statx(folder, name, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &st) == 0;
}

// Whether the status is of the file recorded (which file it is, not its
// mode or owner).
bool sameFile(const struct statx &st, const FileSaving::FileIdentity &asRead)
{
    if (quint64(makedev(st.stx_dev_major, st.stx_dev_minor)) != asRead.device || quint64(st.stx_ino) != asRead.inode)
        return false;
    const qint64 birth =
        (st.stx_mask & STATX_BTIME) ? qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec : 0;
    return birth == asRead.birth;
}

// Whether the entry name in the open folder is the file as read: a regular
// file that is it, or, for a document read through a link, a link that
// leads to it.
bool entryIs(int folder, const QByteArray &name, const FileSaving::FileIdentity &asRead, struct statx *found = nullptr)
{
    if (!asRead.known)
        return false;
    struct statx local {};
    struct statx &entry = found ? *found : local;
    if (!statusOf(folder, name.constData(), AT_SYMLINK_NOFOLLOW, entry))
        return false;
    if (asRead.link) {
        struct statx target {};
        return S_ISLNK(entry.stx_mode) && statusOf(folder, name.constData(), 0, target) && S_ISREG(target.stx_mode)
            && sameFile(target, asRead);
    }
    return S_ISREG(entry.stx_mode) && sameFile(entry, asRead);
}

// Renames within or across the open folders; flags as renameat2 takes
// them. A file system that knows no such flags gets the plain rename
// where nothing is at the name (NOREPLACE), and an error otherwise.
int renameEntry(const Entry &from, const Entry &to, unsigned flags)
{
    int result = ::renameat2(from.folder, from.name.constData(), to.folder, to.name.constData(), flags);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS) && flags == RENAME_NOREPLACE) {
        struct stat there {};
        if (::fstatat(to.folder, to.name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        result = ::renameat(from.folder, from.name.constData(), to.folder, to.name.constData());
    }
    return result;
}

// Whether the entry name in the open folder is the very entry looked at
// before (the file itself, or the link to it): a rename keeps it, whatever
// its name and folder.
bool stillEntry(int folder, const QByteArray &name, const struct statx &before)
{
    struct statx now {};
    return statusOf(folder, name.constData(), AT_SYMLINK_NOFOLLOW, now) && now.stx_dev_major == before.stx_dev_major
        && now.stx_dev_minor == before.stx_dev_minor && now.stx_ino == before.stx_ino
        && (now.stx_mask & STATX_BTIME) == (before.stx_mask & STATX_BTIME)
        && (!(now.stx_mask & STATX_BTIME)
            || (now.stx_btime.tv_sec == before.stx_btime.tv_sec && now.stx_btime.tv_nsec == before.stx_btime.tv_nsec));
}

} // namespace

Handle::~Handle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Outcome Handle::open(const QString &path, const FileSaving::FileIdentity &asRead, QString &error)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!asRead.known)
        return Outcome::Replaced;
    // The file a link leads to is reached through its own folder; the link
    // itself must still be there, as the document was read through it.
    QString at = path;
    if (asRead.link) {
        struct stat entry {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            return Outcome::Replaced;
        at = QFileInfo(path).canonicalFilePath();
        if (at.isEmpty())
            return Outcome::Replaced;
    }
    Entry entry;
    if (!entry.open(at)) {
        error = QStringLiteral("The file cannot be read (") + systemReason(errno) + QStringLiteral(").");
        return Outcome::Failed;
    }
    // Never through a link, and without waiting on whatever else may have
    // taken the name (a pipe opens at once, and is then told apart).
    const int fd = ::openat(entry.folder, entry.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ELOOP || err == ENXIO)
            return Outcome::Replaced;
        error = QStringLiteral("The file cannot be read (") + systemReason(err) + QStringLiteral(").");
        return Outcome::Failed;
    }
    struct statx st {};
    if (!statusOf(fd, "", AT_EMPTY_PATH, st) || !S_ISREG(st.stx_mode) || !sameFile(st, asRead)) {
        ::close(fd);
        return Outcome::Replaced;
    }
    // Reads from here on wait for the disk as any read does.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return Outcome::Done;
}

FileSaving::FileIdentity Handle::identity() const
{
    return m_fd >= 0 ? FileSaving::identityOf(m_fd) : FileSaving::FileIdentity();
}

bool Handle::readAll(QByteArray &bytes, QString &error) const
{
    bytes.clear();
    char chunk[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(m_fd, chunk, sizeof chunk, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = QStringLiteral("The file cannot be read (") + systemReason(errno) + QStringLiteral(").");
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(chunk, n);
        offset += n;
    }
}

bool isAsRead(const QString &path, const FileSaving::FileIdentity &asRead)
{
    Entry entry;
    return entry.open(path) && entryIs(entry.folder, entry.name, asRead);
}

Outcome rename(const QString &path, const FileSaving::FileIdentity &asRead, const QString &target, bool replace,
               QString &error, int &err)
{
    error.clear();
    err = 0;
    Entry from;
    Entry to;
    if (!from.open(path) || !to.open(target)) {
        err = errno;
        error = systemReason(err);
        return Outcome::Failed;
    }
    struct statx checked {};
    if (!entryIs(from.folder, from.name, asRead, &checked))
        return Outcome::Replaced;
    struct stat old {};
    const bool there = ::fstatat(to.folder, to.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !replace) {
        err = EEXIST;
        error = systemReason(err);
        return Outcome::Failed;
    }
    // What is at the target is first put aside in its own folder (so it is
    // never reachable anywhere else), and goes only once the entry moved
    // into its place is known to be the file; else it comes back.
    QByteArray aside;
    if (there) {
        aside = ReplacementFile::namePart(to.name) + ".replaced-"
              + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        if (::renameat2(to.folder, to.name.constData(), to.folder, aside.constData(), RENAME_NOREPLACE) != 0
            && !((errno == EINVAL || errno == ENOSYS)
                 && ::renameat(to.folder, to.name.constData(), to.folder, aside.constData()) == 0)) {
            err = errno;
            error = systemReason(err);
            return Outcome::Failed;
        }
    }
    const auto restoreAside = [&] {
        if (!aside.isEmpty())
            ::renameat2(to.folder, aside.constData(), to.folder, to.name.constData(), RENAME_NOREPLACE);
    };
    if (renameEntry(from, to, RENAME_NOREPLACE) != 0) {
        err = errno;
        error = systemReason(err);
        restoreAside();
        return err == EXDEV ? Outcome::OtherFileSystem : Outcome::Failed;
    }
    if (!stillEntry(to.folder, to.name, checked)) {
        // Another entry took the file's name between the look and the
        // rename: it goes back where it was found.
        if (renameEntry(to, from, RENAME_NOREPLACE) != 0) {
            error = QStringLiteral("What had taken its name was moved to %1 and could not be put back (%2).")
                        .arg(target, systemReason(errno));
        } else {
            restoreAside();
        }
        return Outcome::Replaced;
    }
    if (!aside.isEmpty()) {
        struct stat now {};
        if (::fstatat(to.folder, aside.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == old.st_dev
            && now.st_ino == old.st_ino)
            ::unlinkat(to.folder, aside.constData(), 0);
    }
    ReplacementFile::syncFolder(to.folder);
    return Outcome::Done;
}

Outcome remove(const QString &path, const FileSaving::FileIdentity &asRead, bool toTrash, QString &error)
{
    error.clear();
    Entry entry;
    if (!entry.open(path)) {
        error = QStringLiteral("Cannot delete %1: %2").arg(path, systemReason(errno));
        return Outcome::Failed;
    }
    struct statx checked {};
    if (!entryIs(entry.folder, entry.name, asRead, &checked))
        return Outcome::Replaced;
    if (!toTrash) {
        if (::unlinkat(entry.folder, entry.name.constData(), 0) != 0) {
            error = QStringLiteral("Cannot delete %1: %2").arg(path, systemReason(errno));
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    QString trashed;
    if (!FileOperations::moveToTrash(path, error, &trashed))
        return Outcome::Failed;
    // What reached the trash is the entry that was checked, or it comes
    // back.
    Entry inTrash;
    const bool opened = inTrash.open(trashed);
    if (opened && stillEntry(inTrash.folder, inTrash.name, checked))
        return Outcome::Done;
    if (opened && renameEntry(inTrash, entry, RENAME_NOREPLACE) == 0) {
        const qsizetype files = trashed.lastIndexOf(QStringLiteral("/files/"));
        if (files >= 0) {
            QFile::remove(trashed.left(files) + QStringLiteral("/info/") + trashed.mid(files + 7)
                          + QStringLiteral(".trashinfo"));
        }
    } else {
        error = QStringLiteral("What had taken its name was moved to %1 and could not be put back.").arg(trashed);
    }
    return Outcome::Replaced;
}

QString replacedSentence(const QString &path, const QString &done)
{
    return path + QStringLiteral(" has been replaced on disk since it was opened, so it is not ") + done
         + QLatin1Char('.');
}

QString unsavedSentence(const QString &path, const QString &done)
{
    return path + QStringLiteral(" has not been saved yet, so it is not ") + done + QLatin1Char('.');
}

} // namespace FileAsRead
