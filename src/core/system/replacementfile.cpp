/*
 * Writes a file's replacement under a hidden, marked name in the target's folder and then renames
 * it over the target. create opens the folder once, sweeps up unlocked leftovers and makes the new
 * file exclusively, holding an flock lock on it. The caller then sets group and mode and writes
 * the contents. commit flushes the file, checks the target's name if asked, renames it and flushes
 * the folder; discard or the destructor unlinks whatever was not committed. Every call goes
 * through the folder descriptor, not the path.
 */
#include "core/system/replacementfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kMark = QByteArrayLiteral(".kantrel-");

QByteArray randomLetters()
{
    // The low 40 bits of a random number written in base 36, so only digits and lowercase letters,
    // which is what isOwnName accepts.
    return QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

ReplacementFile::ReplacementFile(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    // A target with no slash, or with only the leading one as in "/x", gets the root as its
    // folder; mid(slash + 1) gives the whole target when slash is -1.
    m_folder = slash <= 0 ? QByteArray("/") : target.left(slash);
    m_name = target.mid(slash + 1);
}

ReplacementFile::ReplacementFile(int folder, const QByteArray &folderPath, const QByteArray &name)
    : m_name(name), m_folder(folderPath)
{
    // Duplicated and close-on-exec, so this object closes its own descriptor while the caller
    // keeps theirs. A failed duplication leaves -1, and ensureFolder then opens folderPath by
    // path.
    m_folderFd = folder >= 0 ? ::fcntl(folder, F_DUPFD_CLOEXEC, 0) : -1;
}

ReplacementFile::~ReplacementFile()
{
    discard();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

bool ReplacementFile::ensureFolder(int &err)
{
    if (m_folderFd < 0)
        m_folderFd = openFolder(m_folder);
    if (m_folderFd < 0)
        err = errno;
    return m_folderFd >= 0;
}

QByteArray ReplacementFile::namePart(const QByteArray &name)
{
    constexpr qsizetype Limit = 200;
    if (name.size() <= Limit)
        return name;
    qsizetype end = Limit;
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls at the start of a
    // character and never splits one.
    while (end > 0 && (uchar(name[end]) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

bool ReplacementFile::isOwnName(const QByteArray &name)
{
    if (!name.startsWith('.'))
        return false;
    const qsizetype mark = name.lastIndexOf(kMark);
    // A name needs at least one byte between its leading dot and the mark, and at least one letter
    // after the mark: ".kantrel-ab" is refused, ".a.kantrel-ab" accepted.
    if (mark <= 1 || mark + kMark.size() >= name.size())
        return false;
    for (qsizetype i = mark + kMark.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

void ReplacementFile::removeLeftovers(int folder)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used; the duplicate shares the caller's read position, which rewinddir resets.
    const int dirFd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR *dir = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
    if (!dir) {
        if (dirFd >= 0)
            ::close(dirFd);
        return;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isOwnName(name))
            continue;
        // Keeps the open from blocking on a special file or following a symbolic link that has a
        // marked name.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {}, named {};
        // Only a regular file of this user's that no save holds, and only
        // while the name still leads to the file that was checked.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(opened, named)) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

mode_t ReplacementFile::newFileMode()
{
    mode_t mask = 022;
    bool known = false;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        // The status file's "Umask:" line holds the mask in octal; at + 7 skips the newline and
        // the six characters of "Umask:".
        const qsizetype at = text.indexOf("\nUmask:");
        if (at >= 0) {
            const qsizetype end = text.indexOf('\n', at + 1);
            mask = mode_t(text.mid(at + 7, end - at - 7).trimmed().toUInt(&known, 8));
        }
    }
    // Without that line, the mask is read by setting a value and restoring the old one straight
    // away.
    if (!known) {
        mask = ::umask(022);
        ::umask(mask);
    }
    // A mask of 022 gives 0644; a mask of 077 gives 0600.
    return 0666 & ~mask;
}

void ReplacementFile::syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int ReplacementFile::openFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder its user may enter but not list is still written in.
    if (fd < 0 && errno == EACCES)
        return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

void ReplacementFile::syncFolder(int folder)
{
    ::fsync(folder);
}

bool ReplacementFile::create(int &err)
{
    discard();
    if (!ensureFolder(err))
        return false;
    removeLeftovers(m_folderFd);
    const QByteArray base = namePart(m_name);
    // A taken name, or a file lost before it could be locked, moves on to a new name; any other
    // open error ends the attempt at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = "." + base + kMark + randomLetters();
        const int fd = ::openat(m_folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            err = errno;
            return false;
        }
        // Locked from here until it is renamed or removed. Another save that
        // took it for a leftover between its creation and the lock has
        // removed it: a new one is made.
        struct stat opened {}, named {};
        // Any flock error other than a lock held elsewhere or an interruption counts as locked, so
        // a file system that cannot lock still gets its file.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
        if (!locked || ::fstat(fd, &opened) != 0
            || ::fstatat(m_folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
            || !sameInode(opened, named)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temp = name;
        return true;
    }
    err = EEXIST;
    return false;
}

bool ReplacementFile::setGroup(gid_t group)
{
    return ::fchown(m_fd, uid_t(-1), group) == 0;
}

bool ReplacementFile::setMode(mode_t mode)
{
    return ::fchmod(m_fd, mode) == 0;
}

bool ReplacementFile::commit(int &err, const struct stat *replacing, bool replacesNothing)
{
    if (m_fd < 0) {
        err = EBADF;
        return false;
    }
    if (::fsync(m_fd) != 0) {
        err = errno;
        discard();
        return false;
    }
    // The name leads to the file the caller checked, or the rename waits
    // for the caller's word.
    if (replacing || replacesNothing) {
        struct stat now {};
        const bool there = ::fstatat(m_folderFd, m_name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        // With replacing, the name must still lead to that inode. With only replacesNothing, the
        // name must not exist, and any lookup error other than ENOENT also counts as stale.
        if (replacing ? !there || !sameInode(now, *replacing) : there || errno != ENOENT) {
            err = ESTALE;
            discard();
            return false;
        }
    }
    // The file stays open (and locked) until it has its new name. Where
    // nothing was there, nothing that has come meanwhile is replaced.
    int renamed = -1;
    if (replacesNothing) {
        renamed = ::renameat2(m_folderFd, m_temp.constData(), m_folderFd, m_name.constData(), RENAME_NOREPLACE);
        // A file system that cannot tell has had the check above.
        if (renamed != 0 && errno == EINVAL)
            replacesNothing = false;
    }
    if (!replacesNothing)
        renamed = ::renameat(m_folderFd, m_temp.constData(), m_folderFd, m_name.constData());
    if (renamed != 0) {
        // EEXIST from the no-replace rename means a file now stands at the name, so it is reported
        // as ESTALE, like the check above.
        err = replacesNothing && errno == EEXIST ? ESTALE : errno;
        discard();
        return false;
    }
    // The contents are on the disk already: what close says changes nothing.
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    // Flushes the folder's entries so that the new name itself reaches the disk.
    syncFolder(m_folderFd);
    return true;
}

void ReplacementFile::discard()
{
    removeOpenFile(m_folderFd, m_temp, m_fd);
}

bool ReplacementFile::writeAll(int fd, const char *data, qsizetype size, off_t at, int &err)
{
    qsizetype done = 0;
    while (done < size) {
        // pwrite writes at an explicit offset and leaves the descriptor's position alone; after a
        // short write it resumes past the bytes already done.
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), at + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        done += n;
    }
    return true;
}

void ReplacementFile::removeOpenFile(int folder, QByteArray &name, int &fd)
{
    // Unlinked before it is closed, so the lock held through fd lasts until the name is gone, and
    // removeLeftovers never sees the name unlocked.
    if (!name.isEmpty() && folder >= 0)
        ::unlinkat(folder, name.constData(), 0);
    name.clear();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
