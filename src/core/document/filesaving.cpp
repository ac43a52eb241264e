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
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FileSaving {

namespace {

const QString kCannotWrite = QStringLiteral("The file cannot be written");
const QString kReplaced = QStringLiteral("The file has been replaced on disk since it was opened.");
const QString kReplacedWhileWritten = QStringLiteral("Another file has taken the file's name while it was written.");

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString sentence(const QString &what, int err)
{
    return what + QStringLiteral(" (") + systemReason(err) + QStringLiteral(").");
}

// Where a link at a name leads, as the user reads it; "… , which leads
// nowhere" when nothing is there.
QString linkTarget(const QString &path)
{
    const QFileInfo info(path);
    const QString target = info.symLinkTarget();
    return info.exists() ? target : target + QStringLiteral(", which leads nowhere");
}

bool ownedByOther(const struct stat &st)
{
    return !S_ISLNK(st.st_mode) && st.st_uid != ::geteuid();
}

// Whether someone else may have made the names in the open folder: it is
// another user's, or open to its group or others for new names.
bool othersMayPlant(int folder)
{
    struct stat st {};
    return ::fstat(folder, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0;
}

// A file of the user's own with other names, at a name another user may
// have made (a hard link to one of the user's files, planted in a shared
// folder): the name gives way, the file itself is not written.
bool plantedName(const struct stat &st, int folder)
{
    return S_ISREG(st.st_mode) && st.st_nlink > 1 && othersMayPlant(folder);
}

// Why a name that is not the document's own is not written: what is there.
QString notWritten(const QString &path, const struct stat &entry)
{
    if (S_ISLNK(entry.st_mode)) {
        return path + QStringLiteral(" is a symbolic link to ") + linkTarget(path)
             + QStringLiteral(": nothing is written through a link.");
    }
    return path + QStringLiteral(" belongs to another user (") + userName(entry.st_uid)
         + QStringLiteral("): it is not written into.");
}

// The same when the user has said to replace it (another user's file, or
// a link another user made), and the folder does not let it be (a sticky
// folder lets only an entry's owner and the folder's replace it).
QString notReplaced(const QString &path, const struct stat &entry)
{
    const QString folder = QStringLiteral(" and its folder does not let it be replaced (") + systemReason(EPERM);
    if (S_ISLNK(entry.st_mode)) {
        return path + QStringLiteral(" is a symbolic link to ") + linkTarget(path)
             + QStringLiteral("; it belongs to another user (") + userName(entry.st_uid) + QLatin1Char(')') + folder
             + QStringLiteral("): nothing is written there.");
    }
    return path + QStringLiteral(" belongs to another user (") + userName(entry.st_uid) + QLatin1Char(')') + folder
         + QStringLiteral("): it is not written into.");
}

// The bytes of the new contents: either at hand, or made by a writer that
// wants a device to write them to.
struct Contents
{
    QByteArrayView bytes;
    const std::function<bool(QIODevice &, QString &)> *write = nullptr;
};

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
    identity.mode = st.stx_mode & 07777;
    identity.owner = st.stx_uid;
    identity.group = st.stx_gid;
    identity.links = st.stx_nlink;
    return identity;
}

bool statusOf(int dirFd, const char *path, int flags, struct statx &st)
{
    return ::statx(dirFd, path, flags, STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_INO | STATX_BTIME | STATX_NLINK,
                   &st)
        == 0;
}

bool sameEntry(const struct stat &st, const FileIdentity &identity)
{
    return identity.known && quint64(st.st_dev) == identity.device && quint64(st.st_ino) == identity.inode;
}

// A rename over the file would give it another identity: another inode for
// its other names, the saver as owner, no special mode bits; or it cannot
// be done at all because the folder takes no new files.
bool renameChangesFile(const struct stat &st, int folder)
{
    if (st.st_nlink > 1 || st.st_uid != ::geteuid())
        return true;
    if (st.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
        return true;
    return ::faccessat(folder, ".", W_OK | X_OK, 0) != 0;
}

enum class Outcome { Written, Failed, Identity, Replaced };

// What a new file is given before a byte is in it: its permission bits,
// and the group and owner it should have.
struct Making
{
    mode_t mode = 0600;
    bool hasGroup = false;
    gid_t group = 0;
    // A group the saver cannot give means the old file is written in place
    // (else the group gets no permissions).
    bool groupOrInPlace = false;
    bool hasOwner = false;
    uid_t owner = 0;
};

// How the file that replaces old (null: a new file, or one whose old file
// is not the document's) is made; ownName: it is made at the document's
// own name.
Making makingFor(const struct stat *old, const Check *check, bool ownName)
{
    Making making;
    const FileIdentity *document = check && check->document.known ? &check->document : nullptr;
    if (!document && check && check->expected.known && check->expected.mode)
        document = &check->expected;
    if (old && !(check && check->mode >= 0)) {
        making.mode = old->st_mode & 0777;
        // A file of the user's own at another name is no more open than
        // the document it is made for.
        if (document && !(check && check->expected.known))
            making.mode &= (document->mode & 077) | 0700;
        making.hasGroup = true;
        making.group = old->st_gid;
        making.groupOrInPlace = true;
        return making;
    }
    if (document && ownName) {
        making.mode = document->mode & 0777;
        making.hasOwner = true;
        making.owner = document->owner;
    } else if (document) {
        // The owner's bits as for any new file; the group's and others' no
        // more than they were on the document.
        making.mode = ReplacementFile::newFileMode() & (document->mode | 0700);
    } else if (old) {
        // A fixed mode over a file that was no document's: its group stays.
        making.hasGroup = true;
        making.group = old->st_gid;
    } else {
        making.mode = ReplacementFile::newFileMode();
    }
    if (document) {
        making.hasGroup = true;
        making.group = document->group;
    }
    if (check && check->mode >= 0)
        making.mode = mode_t(check->mode) & 0777;
    return making;
}

// The file a save writes: its folder, open for the whole save, and its name
// in it; the file itself once it is open.
struct Target
{
    QByteArray folderPath;
    QByteArray name;
    int folder = -1;
    int file = -1; // -1: there is no file of that name
    struct stat status {};

    Target() = default;
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;
    ~Target()
    {
        if (file >= 0)
            ::close(file);
        if (folder >= 0)
            ::close(folder);
    }
    QByteArray path() const { return folderPath + (folderPath.endsWith('/') ? "" : "/") + name; }
};

// Writes to a new file beside the target and renames it over the target,
// as long as its name still leads to replacing (to nothing, with replacing
// null).
Outcome replaceByRename(const Target &target, const Contents &contents, const Making &making,
                        const struct stat *replacing, FileIdentity &written, QString &error)
{
    ReplacementFile file(target.folder, target.folderPath, target.name);
    int err = 0;
    // Another user's file, or a link another user made, that the folder
    // does not let the user's own replace stays as it is, and the user is
    // told whose it is.
    const bool others = replacing && replacing->st_uid != ::geteuid();
    const QString shownPath = QFile::decodeName(target.path());
    if (!file.create(err)) {
        if (others && (err == EACCES || err == EPERM)) {
            error = notReplaced(shownPath, *replacing);
        } else if (err == EACCES || err == EPERM) {
            error = QStringLiteral("The folder ") + QFile::decodeName(file.folder())
                  + QStringLiteral(" does not allow new files, which saving needs.");
        } else {
            error = sentence(kCannotWrite, err);
        }
        return Outcome::Failed;
    }
    const int fd = file.handle();

    // The owner, group and permissions the file will have, before a byte is
    // in it: those of the old file, or of the document's; a group the saver
    // cannot give the new file means the old one must be written in place,
    // or that the group gets nothing.
    mode_t mode = making.mode;
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        error = sentence(kCannotWrite, errno);
        return Outcome::Failed;
    }
    if (making.hasOwner && now.st_uid != making.owner)
        (void)::fchown(fd, making.owner, gid_t(-1)); // where the saver may
    if (making.hasGroup && now.st_gid != making.group && !file.setGroup(making.group)) {
        if (making.groupOrInPlace)
            return Outcome::Identity;
        mode &= ~mode_t(070);
    }
    if (!file.setMode(mode)) {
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
    } else if (!ReplacementFile::writeAll(fd, contents.bytes.data(), contents.bytes.size(), 0, err)) {
        error = sentence(kCannotWrite, err);
        return Outcome::Failed;
    }
    written = identityOf(fd);
    if (!file.commit(err, replacing, !replacing)) {
        if (err == ESTALE) {
            error = kReplaced;
            return Outcome::Replaced;
        }
        error = others && (err == EPERM || err == EACCES) ? notReplaced(shownPath, *replacing)
                                                          : sentence(kCannotWrite, err);
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// Writes the open file over its old contents, after keeping a copy of them;
// with mode (not -1), the file has those permission bits before a byte of
// the new contents is in it.
bool writeInPlace(const Target &target, QByteArrayView bytes, int mode, FileIdentity &written, QString &error)
{
    const int fd = target.file;
    int err = 0;
    if (mode >= 0 && (target.status.st_mode & 07777) != mode_t(mode) && ::fchmod(fd, mode_t(mode)) != 0) {
        error = sentence(kCannotWrite, errno);
        return false;
    }
    QByteArray old;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, old, err)) {
        error = sentence(QStringLiteral("The file cannot be read"), err ? err : errno);
        return false;
    }
    // The old contents are on the disk, with the name of their file, before
    // the file is touched.
    KeptCopy copy;
    if (!copy.keep(target.path(), target.status, old, bytes, error, identityOf(fd).birth))
        return false;

    // Room for the longer text is taken before a byte is written (the
    // length stays as it is), so a full disk is found while the file is
    // still untouched.
    if (bytes.size() > old.size() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0) {
        const int r = errno;
        if (r != EOPNOTSUPP && r != EINVAL && r != ENOSYS) {
            copy.drop();
            error = sentence(kCannotWrite, r);
            return false;
        }
    }
    if (!ReplacementFile::writeAll(fd, bytes.data(), bytes.size(), 0, err) || ::ftruncate(fd, off_t(bytes.size())) != 0
        || ::fsync(fd) != 0) {
        if (!err)
            err = errno;
        int ignored = 0;
        const bool restored = ReplacementFile::writeAll(fd, old.constData(), old.size(), 0, ignored)
                           && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
        error = sentence(kCannotWrite, err);
        if (restored) {
            copy.drop();
        } else {
            error += QStringLiteral(" Its old contents are kept in ") + copy.path() + QLatin1Char('.');
        }
        return false;
    }
    written = identityOf(fd);
    copy.drop();
    return true;
}

// The folder and name of the file path leads to: a symbolic link's target
// when path is a link.
bool locate(const QString &path, bool viaLink, Target &target)
{
    QString resolved = QFileInfo(path).absoluteFilePath();
    if (viaLink) {
        const QFileInfo info(path);
        resolved = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
        if (resolved.isEmpty())
            return false;
    }
    const QByteArray native = QFile::encodeName(resolved);
    const qsizetype slash = native.lastIndexOf('/');
    target.folderPath = slash <= 0 ? QByteArray("/") : native.left(slash);
    target.name = native.mid(slash + 1);
    return !target.name.isEmpty();
}

// Opens the target's folder, then the file in it (never through a link),
// for writing. Outcome::Replaced when a link has come in its place.
Outcome openTarget(Target &target, QString &error)
{
    target.folder = ReplacementFile::openFolder(target.folderPath);
    if (target.folder < 0) {
        error = sentence(kCannotWrite, errno);
        return Outcome::Failed;
    }
    // Nothing but a regular file is opened: opening a device or a pipe can
    // block or do something of its own.
    struct stat named {};
    if (::fstatat(target.folder, target.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(named.st_mode)) {
            error = kReplaced;
            return Outcome::Replaced;
        }
        if (!S_ISREG(named.st_mode)) {
            error = QStringLiteral("The path is not a regular file.");
            return Outcome::Failed;
        }
    }
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    target.file = ::openat(target.folder, target.name.constData(), O_RDWR | Flags);
    // A file its user may write but not read is still replaced by rename.
    if (target.file < 0 && errno == EACCES)
        target.file = ::openat(target.folder, target.name.constData(), O_WRONLY | Flags);
    if (target.file < 0) {
        if (errno == ENOENT)
            return Outcome::Written;
        if (errno == ELOOP) {
            error = kReplaced;
            return Outcome::Replaced;
        }
        // A file the user may not write (one marked read-only) is not
        // replaced behind its back, although its folder would allow a
        // rename over it.
        error = sentence(kCannotWrite, errno);
        return Outcome::Failed;
    }
    if (::fstat(target.file, &target.status) != 0 || !S_ISREG(target.status.st_mode)) {
        error = QStringLiteral("The path is not a regular file.");
        return Outcome::Failed;
    }
    return Outcome::Written;
}

// Whether the name in the open folder still leads to the file written:
// a save that another file took the place of at once is no save.
bool stillThere(const Target &target, const FileIdentity &written)
{
    struct stat now {};
    return ::fstatat(target.folder, target.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(now, written);
}

// Runs write (the contents as a device) into a buffer, for a file written
// in place.
bool buffered(const Contents &contents, QByteArray &bytes, QString &error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!(*contents.write)(buffer, error))
        return false;
    bytes = buffer.data();
    return true;
}

// The user's word on a name that was found replaced: what was found there
// (a file, a link, or nothing) gives way to a new file of the document's
// own; anything else there now is not touched.
Outcome replaceFound(const QString &path, const Contents &contents, Check &check, Target &target, QString &error)
{
    if (!locate(path, false, target)) {
        error = sentence(kCannotWrite, ENOENT);
        return Outcome::Failed;
    }
    target.folder = ReplacementFile::openFolder(target.folderPath);
    if (target.folder < 0) {
        error = sentence(kCannotWrite, errno);
        return Outcome::Failed;
    }
    struct stat entry {};
    const bool there = ::fstatat(target.folder, target.name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
    if (there != check.foundEntry.known || (there && !sameEntry(entry, check.foundEntry)))
        return Outcome::Replaced;
    if (there && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
        error = QStringLiteral("The path is not a regular file.");
        return Outcome::Failed;
    }
    const Making making = makingFor(nullptr, &check, check.expected.known);
    return replaceByRename(target, contents, making, there ? &entry : nullptr, check.written, error);
}

// A name that is not the document's own, holding a link, another user's
// file or a file with other names in a folder others may write to: the
// entry itself gives way to a new
// file of the user's own where the user chose the name (Written, Failed or
// Replaced), or nothing is written and the caller is told what is there
// (Identity). Nothing at the name, or a plain file of the user's own:
// Written with nothing done, for the ordinary save.
Outcome replaceAtNewName(const QString &path, const Contents &contents, Check &check, QString &error, bool &done)
{
    done = false;
    Target target;
    if (!locate(path, false, target))
        return Outcome::Written;
    target.folder = ReplacementFile::openFolder(target.folderPath);
    if (target.folder < 0)
        return Outcome::Written; // the ordinary save says why
    struct stat entry {};
    if (::fstatat(target.folder, target.name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
        || !(S_ISLNK(entry.st_mode) || S_ISREG(entry.st_mode)))
        return Outcome::Written;
    const bool link = S_ISLNK(entry.st_mode);
    const bool others = ownedByOther(entry);
    if (!link && !others && !plantedName(entry, target.folder))
        return Outcome::Written;
    if ((link || others) && !check.chosen) {
        error = notWritten(path, entry);
        return Outcome::Identity;
    }
    // The file's other names keep what they hold; a link's target is not
    // touched.
    done = true;
    return replaceByRename(target, contents, makingFor(nullptr, &check, false), &entry, check.written, error);
}

bool save(const QString &path, const Contents &contents, QString &error, Check *given)
{
    Check unchecked;
    Check *check = given ? given : &unchecked;
    // What the path is now: the file, or a link to it, that the document
    // was read from, or nothing. Whether it is a link is seen once; the file
    // written is then the one opened and checked below, whatever the path
    // leads to meanwhile.
    struct statx named {};
    const QByteArray nativePath = QFile::encodeName(path);
    const bool present = statusOf(AT_FDCWD, nativePath.constData(), AT_SYMLINK_NOFOLLOW, named);
    const bool ownName = check->expected.known;
    const bool viaLink = ownName && present && S_ISLNK(named.stx_mode);
    const auto replaced = [&](const QString &why = kReplaced) {
        check->replaced = true;
        check->found = identityOf(path);
        check->foundLink = check->found.link ? QFileInfo(path).symLinkTarget() : QString();
        struct statx entry {};
        check->foundEntry = statusOf(AT_FDCWD, nativePath.constData(), AT_SYMLINK_NOFOLLOW, entry)
                              ? identityFromStatus(entry, S_ISLNK(entry.stx_mode))
                              : FileIdentity();
        error = why;
        return false;
    };
    Target target;
    check->replaced = false;
    check->found = {};
    check->foundLink.clear();
    if (check->replace) {
        const Outcome outcome = replaceFound(path, contents, *check, target, error);
        if (outcome == Outcome::Replaced || (outcome == Outcome::Written && !stillThere(target, check->written)))
            return replaced();
        if (outcome != Outcome::Written)
            return false;
        check->replace = false;
        check->written.link = false;
        error.clear();
        return true;
    }
    if (ownName) {
        // A link where the document had a file, or a file where it had a
        // link, is another file; nothing where it had a file, a file that
        // was moved away or deleted.
        if (!present || check->expected.link != viaLink)
            return replaced();
    } else {
        bool done = false;
        const Outcome outcome = replaceAtNewName(path, contents, *check, error, done);
        if (outcome == Outcome::Identity)
            return replaced(error);
        if (done) {
            if (outcome == Outcome::Replaced)
                return replaced(kReplacedWhileWritten);
            if (outcome != Outcome::Written)
                return false;
            check->written.link = false;
            error.clear();
            return true;
        }
    }

    if (!locate(path, viaLink, target)) {
        error = sentence(kCannotWrite, ENOENT);
        return false;
    }
    Outcome outcome = openTarget(target, error);
    if (outcome == Outcome::Replaced) {
        if (!ownName)
            return replaced(kReplacedWhileWritten);
        return replaced();
    }
    if (outcome == Outcome::Failed)
        return false;

    // The file the document was read from, and no other, is written.
    if (ownName && target.file < 0)
        return replaced();
    if (target.file >= 0) {
        check->found = identityOf(target.file);
        check->found.link = viaLink;
        if (ownName && check->found != check->expected)
            return replaced();
        // At another name, what took the place of the user's own file
        // since it was looked at is not written into.
        if (!ownName && (ownedByOther(target.status) || plantedName(target.status, target.folder)))
            return replaced(kReplacedWhileWritten);
    }

    FileIdentity written;
    int mode = check->mode;
    // Written in place at another name (a file of the user's own that a
    // rename would change), it is no more open than the document.
    if (!ownName && mode < 0 && check->document.known && target.file >= 0)
        mode = int(target.status.st_mode & 07777 & ((check->document.mode & 077) | 07700));
    bool inPlace = target.file >= 0 && renameChangesFile(target.status, target.folder);
    if (!inPlace) {
        const struct stat *old = target.file >= 0 ? &target.status : nullptr;
        outcome = replaceByRename(target, contents, makingFor(old, check, false), old, written, error);
        if (outcome == Outcome::Replaced)
            return replaced();
        if (outcome == Outcome::Failed)
            return false;
        inPlace = outcome == Outcome::Identity;
    }
    if (inPlace) {
        QByteArray bytes;
        if (contents.write && !buffered(contents, bytes, error))
            return false;
        if (!writeInPlace(target, contents.write ? QByteArrayView(bytes) : contents.bytes, mode, written, error))
            return false;
    }
    if (!stillThere(target, written)) {
        if (given)
            return replaced();
        error = kReplacedWhileWritten;
        return false;
    }
    written.link = viaLink;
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

bool somethingAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString foundThere(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    if (S_ISLNK(st.st_mode)) {
        const QFileInfo info(path);
        const QString target = info.symLinkTarget();
        if (!info.exists()) {
            return QStringLiteral("It is a symbolic link to ") + target
                 + QStringLiteral(", which leads nowhere; the link itself gives way to the new file.");
        }
        return QStringLiteral("It is a symbolic link to ") + target
             + QStringLiteral("; the link itself gives way to the new file, and ") + target
             + QStringLiteral(" is left as it is.");
    }
    if (ownedByOther(st)) {
        return QStringLiteral("It belongs to another user (") + userName(st.st_uid)
             + QStringLiteral("); a file of your own takes its place, and theirs is not written into.");
    }
    // Another name of a file of the user's, in a folder others may write
    // to: the name gives way, the file is not written (see plantedName).
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool planted = fd < 0 || othersMayPlant(fd);
        if (fd >= 0)
            ::close(fd);
        if (planted) {
            return QStringLiteral("It is another name of a file that has %1 names; a file of your own takes "
                                  "this name, and that file is left as it is.")
                .arg(st.st_nlink);
        }
    }
    return QString();
}

QString replaceRefused(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat entry {};
    if (::lstat(QFile::encodeName(absolute).constData(), &entry) != 0 || entry.st_uid == ::geteuid()
        || ::geteuid() == 0)
        return QString();
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(absolute).absolutePath()).constData(), &folder) != 0
        || !(folder.st_mode & S_ISVTX) || folder.st_uid == ::geteuid())
        return QString();
    return notReplaced(absolute, entry);
}

QString userName(quint32 id)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid_t(id), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user ") + QString::number(id);
}

FileIdentity mostPrivate(const FileIdentity &a, const FileIdentity &b)
{
    if (!a.known || !b.known)
        return a.known ? a : b;
    FileIdentity made = a;
    made.mode = (a.mode & b.mode & 0777) | (a.mode & 0700);
    if (a.group != b.group)
        made.mode &= ~quint32(070);
    return made;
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
