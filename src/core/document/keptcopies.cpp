#include "core/document/keptcopies.h"

#include "core/document/filesaving.h"
#include "core/system/replacementfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A copy is its record, an empty line and the earlier contents. While it is
// written its name ends in ".part"; a finished one ends in ".kept".
const QByteArray kMagic = QByteArrayLiteral("KANTREL KEPT COPY\n");
const QByteArray kPart = QByteArrayLiteral(".part");
const QByteArray kKept = QByteArrayLiteral(".kept");
constexpr qsizetype kRecordLimit = 16384;
constexpr auto kDigest = QCryptographicHash::Blake2b_256;

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool readAt(int fd, char *data, qsizetype size, off_t at)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct Record
{
    QByteArray file;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birth = 0; // of the file, where its file system keeps it
    mode_t mode = 0600;
    qint64 size = 0;
    qint64 offset = 0; // where the earlier contents start
    // The text the save was writing: its length and digest (none in copies
    // that do not tell it).
    qint64 newSize = -1;
    QByteArray newDigest;
};

QByteArray recordText(const QByteArray &target, const struct stat &st, qint64 birth, qint64 size,
                      QByteArrayView newContents)
{
    return kMagic + "file " + target.toPercentEncoding("/") + "\ninode " + QByteArray::number(quint64(st.st_dev))
         + ' ' + QByteArray::number(quint64(st.st_ino))
         + (birth ? "\nbirth " + QByteArray::number(birth) : QByteArray()) + "\nmode " + QByteArray::number(st.st_mode & 07777, 8)
         + "\nsize " + QByteArray::number(size) + "\nnew " + QByteArray::number(newContents.size()) + ' '
         + QCryptographicHash::hash(newContents, kDigest).toHex() + "\n\n";
}

enum class RecordState { Whole, Unreadable, Short };

// The record of an open copy: Unreadable when it is not one, Short when its
// earlier contents are not all there.
RecordState readRecord(int fd, Record &record)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return RecordState::Unreadable;
    QByteArray head(qMin<qsizetype>(kRecordLimit, st.st_size), Qt::Uninitialized);
    if (!readAt(fd, head.data(), head.size(), 0) || !head.startsWith(kMagic))
        return RecordState::Unreadable;
    const qsizetype end = head.indexOf("\n\n");
    if (end < 0)
        return RecordState::Unreadable;
    bool sizeKnown = false;
    for (const QByteArray &line : head.left(end).split('\n')) {
        if (line.startsWith("file ")) {
            record.file = QByteArray::fromPercentEncoding(line.mid(5));
        } else if (line.startsWith("inode ")) {
            const QList<QByteArray> parts = line.mid(6).split(' ');
            if (parts.size() == 2) {
                record.device = parts[0].toULongLong();
                record.inode = parts[1].toULongLong();
            }
        } else if (line.startsWith("birth ")) {
            record.birth = line.mid(6).toLongLong();
        } else if (line.startsWith("mode ")) {
            record.mode = mode_t(line.mid(5).toUInt(nullptr, 8));
        } else if (line.startsWith("size ")) {
            record.size = line.mid(5).toLongLong(&sizeKnown);
        } else if (line.startsWith("new ")) {
            const QList<QByteArray> parts = line.mid(4).split(' ');
            bool known = false;
            const qint64 size = parts.size() == 2 ? parts[0].toLongLong(&known) : -1;
            if (known && size >= 0 && !parts[1].isEmpty()) {
                record.newSize = size;
                record.newDigest = QByteArray::fromHex(parts[1]);
            }
        }
    }
    record.offset = end + 2;
    if (!sizeKnown || record.file.isEmpty() || record.size < 0)
        return RecordState::Unreadable;
    // The size the record tells is weighed against what the copy holds
    // (never added to anything first: a record may say anything).
    const qint64 held = qint64(st.st_size) - record.offset;
    return record.size == held ? RecordState::Whole : RecordState::Short;
}

bool readContents(int fd, const Record &record, QByteArray &contents)
{
    contents = QByteArray(record.size, Qt::Uninitialized);
    return readAt(fd, contents.data(), contents.size(), off_t(record.offset));
}

// Reads the regular file at path piece by piece when it is size bytes long,
// never through a link; false when it is not, cannot be read, or look
// (given each piece and where it starts) says to stop.
bool readPieces(const QByteArray &path, qint64 size, const std::function<bool(QByteArrayView, qint64)> &look)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size;
    constexpr qsizetype Piece = 1 << 20;
    QByteArray piece(Piece, Qt::Uninitialized);
    for (qint64 at = 0; ok && at < size; at += Piece) {
        const qsizetype n = qsizetype(qMin<qint64>(Piece, size - at));
        ok = readAt(fd, piece.data(), n, off_t(at)) && look(QByteArrayView(piece.constData(), n), at);
    }
    ::close(fd);
    return ok;
}

// Whether the file at path holds exactly the earlier contents.
bool fileHolds(const QByteArray &path, int copy, const Record &record)
{
    QByteArray kept(1 << 20, Qt::Uninitialized);
    return readPieces(path, record.size, [&](QByteArrayView piece, qint64 at) {
        return readAt(copy, kept.data(), piece.size(), off_t(record.offset + at))
            && std::memcmp(piece.data(), kept.constData(), size_t(piece.size())) == 0;
    });
}

// Whether the file at path holds exactly the text its save was writing:
// the save was over when it was cut off.
bool fileHoldsNew(const QByteArray &path, const Record &record)
{
    if (record.newSize < 0)
        return false;
    QCryptographicHash digest(kDigest);
    return readPieces(path, record.newSize, [&](QByteArrayView piece, qint64) {
        digest.addData(piece);
        return true;
    }) && digest.result() == record.newDigest;
}

// Opens a copy (name in the open folder) and takes its lock; -1 when it
// cannot be opened, is not the user's own regular file, or a running save
// (or another window) holds it.
int openLocked(int folder, const QByteArray &name)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)
        || opened.st_uid != ::geteuid() || ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !sameInode(opened, named)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The kept copies' folder, open, when it is the user's own and nobody else
// may write to it; with makePrivate it is closed to everyone else first.
// -1 otherwise, with why in why.
int openOwnFolder(const QByteArray &folder, bool makePrivate, QString &why)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? QStringLiteral("the folder is a link") : systemReason(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = systemReason(errno);
        ::close(fd);
        return -1;
    }
    if (st.st_uid != ::geteuid()) {
        why = QStringLiteral("the folder belongs to another user");
        ::close(fd);
        return -1;
    }
    if (makePrivate && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        why = systemReason(errno);
        ::close(fd);
        return -1;
    }
    if (!makePrivate && (st.st_mode & 022)) {
        why = QStringLiteral("others may write to the folder");
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the folder and the folders it is in, as far as they are missing
// (each open to its user alone); false with why when one cannot be made.
bool makeFolder(const QByteArray &folder, QString &why)
{
    qsizetype at = 0;
    while (at >= 0) {
        at = folder.indexOf('/', at + 1);
        const QByteArray part = at < 0 ? folder : folder.left(at);
        struct stat st {};
        if (part.isEmpty() || ::stat(part.constData(), &st) == 0) {
            if (!part.isEmpty() && !S_ISDIR(st.st_mode)) {
                why = QFile::decodeName(part)
                    + (S_ISREG(st.st_mode) ? QStringLiteral(" is a file, not a folder") : QStringLiteral(" is not a folder"));
                return false;
            }
            continue;
        }
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            why = systemReason(errno);
            return false;
        }
    }
    return true;
}

QByteArray fileName(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A name for a new file beside path that nothing has yet.
QByteArray besideName(const QByteArray &path)
{
    const QFileInfo info(QFile::decodeName(path));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                       + QStringLiteral(" (earlier contents");
    for (int n = 1;; ++n) {
        const QByteArray name = QFile::encodeName(
            stem + (n > 1 ? QLatin1Char(' ') + QString::number(n) : QString()) + QLatin1Char(')') + suffix);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || n == 1000)
            return name;
    }
}

QString keptIn(const QString &copy)
{
    return QStringLiteral(" They are kept in ") + copy + QLatin1Char('.');
}

} // namespace

KeptCopy::~KeptCopy()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folder >= 0)
        ::close(m_folder);
}

bool KeptCopy::keep(const QByteArray &target, const struct stat &st, QByteArrayView contents,
                    QByteArrayView newContents, QString &error, qint64 birth)
{
    const QString folder = FileSaving::keptCopiesFolder();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    QString why;
    const int dir = makeFolder(nativeFolder, why) ? openOwnFolder(nativeFolder, true, why) : -1;
    if (dir < 0) {
        error = QStringLiteral("A copy of the old contents could not be kept in ") + folder + QStringLiteral(" (")
              + why + QStringLiteral("), so the file was not written.");
        return false;
    }
    const QByteArray record = recordText(target, st, birth, contents.size(), newContents);
    const QByteArray name = ReplacementFile::namePart(fileName(target));
    int err = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray stem = name + '.' + QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
        const QByteArray part = stem + kPart;
        const int fd = ::openat(dir, part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            err = errno;
            break;
        }
        // Locked from birth to removal; one that another window took for a
        // leftover before the lock is given up for a new one.
        struct stat opened {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0
            || ::fstatat(dir, part.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameInode(opened, named)) {
            ::close(fd);
            continue;
        }
        const QByteArray kept = stem + kKept;
        err = 0;
        if (ReplacementFile::writeAll(fd, record.constData(), record.size(), 0, err)
            && ReplacementFile::writeAll(fd, contents.data(), contents.size(), off_t(record.size()), err)) {
            if (::fsync(fd) != 0 || ::renameat(dir, part.constData(), dir, kept.constData()) != 0)
                err = errno;
        }
        if (err) {
            ::unlinkat(dir, part.constData(), 0);
            ::close(fd);
            break;
        }
        ReplacementFile::syncFolder(dir);
        m_fd = fd;
        m_folder = dir;
        m_name = kept;
        m_path = nativeFolder + '/' + kept;
        return true;
    }
    ::close(dir);
    error = QStringLiteral("A copy of the old contents could not be kept (") + systemReason(err)
          + QStringLiteral("), so the file was not written.");
    return false;
}

void KeptCopy::drop()
{
    ReplacementFile::removeOpenFile(m_folder, m_name, m_fd);
    m_path.clear();
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
}

namespace InterruptedSaves {

namespace {

// Whether a file (its status and birth time) is the one the record tells
// of; the birth time tells a new file that was given the inode of a
// deleted one.
bool isRecorded(const struct stat &st, qint64 birth, const Record &record)
{
    return S_ISREG(st.st_mode) && quint64(st.st_dev) == record.device && quint64(st.st_ino) == record.inode
        && (!birth || !record.birth || birth == record.birth);
}

// The sentence for kept copies found and not used, and why.
QString notUsed(qsizetype count, const QString &folder, const QString &why)
{
    const QString copies = count == 1 ? QStringLiteral("A kept copy of earlier contents was found in ")
                                      : QString::number(count)
                                            + QStringLiteral(" kept copies of earlier contents were found in ");
    return copies + folder + QStringLiteral(" and not used (") + why
         + QStringLiteral("): a copy is used only from a folder of your own that nobody else may write to.");
}

qint64 birthOf(const QByteArray &path)
{
    const FileSaving::FileIdentity identity = FileSaving::identityOf(QFile::decodeName(path));
    return identity.link ? 0 : identity.birth;
}

} // namespace

QList<Save> find(const QString &file, QStringList *unreadable)
{
    QByteArray wanted;
    struct stat wantedStat {};
    bool wantedExists = false;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        wanted = QFile::encodeName(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
        wantedExists = ::stat(wanted.constData(), &wantedStat) == 0;
    }
    const QString folder = FileSaving::keptCopiesFolder();
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*.kept")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    QString why;
    const int dir = openOwnFolder(QFile::encodeName(folder), false, why);
    if (dir < 0) {
        if (unreadable && !names.isEmpty())
            *unreadable << notUsed(names.size(), folder, why);
        return {};
    }
    QList<Save> found;
    qsizetype foreign = 0;
    for (const QString &name : names) {
        const QString copy = folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(name);
        struct stat entry {};
        if (::fstatat(dir, native.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_uid != ::geteuid()) {
            ++foreign;
            continue;
        }
        const int fd = openLocked(dir, native);
        if (fd < 0)
            continue;
        const auto remove = [&] {
            ::unlinkat(dir, native.constData(), 0);
            ::close(fd);
        };
        // A copy never finished: its file was not touched.
        if (name.endsWith(QLatin1String(".part"))) {
            remove();
            continue;
        }
        Record record;
        if (readRecord(fd, record) != RecordState::Whole) {
            remove();
            if (unreadable) {
                *unreadable << QStringLiteral("A kept copy of ")
                                   + (record.file.isEmpty() ? copy : QFile::decodeName(record.file))
                                   + QStringLiteral(" could not be read and was removed.");
            }
            continue;
        }
        // The file the save was writing, by its own name or by the name it
        // is looked for by.
        struct stat atName {};
        const bool named = ::lstat(record.file.constData(), &atName) == 0;
        const bool nameIsTorn = named && isRecorded(atName, birthOf(record.file), record);
        const bool wantedIsTorn = wantedExists && isRecorded(wantedStat, birthOf(wanted), record);
        if (!wanted.isEmpty() && record.file != wanted && !wantedIsTorn) {
            ::close(fd);
            continue;
        }
        Save save;
        save.copy = copy;
        save.file = QFile::decodeName(record.file);
        if (nameIsTorn || (!named && !wantedIsTorn)) {
            // Its own name (made anew when nothing is there).
            save.into = save.file;
            save.intoNew = !named;
        } else {
            save.replaced = named;
            if (wantedIsTorn) {
                save.into = QFile::decodeName(wanted);
            } else {
                save.into = QFile::decodeName(besideName(record.file));
                save.intoNew = true;
            }
        }
        // Nothing lost: the file holds its earlier contents still, or the
        // save had written all of its text.
        const QByteArray into = QFile::encodeName(save.into);
        if (!save.intoNew && (fileHolds(into, fd, record) || fileHoldsNew(into, record))) {
            remove();
            continue;
        }
        struct stat st {};
        ::fstat(fd, &st);
        save.time = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
        save.size = record.size;
        found << save;
        ::close(fd);
    }
    ::close(dir);
    if (unreadable && foreign)
        *unreadable << notUsed(foreign, folder,
                              foreign == 1 ? QStringLiteral("it belongs to another user")
                                           : QStringLiteral("they belong to another user"));
    std::stable_sort(found.begin(), found.end(), [](const Save &a, const Save &b) { return a.time < b.time; });
    return found;
}

Claim::~Claim()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folder >= 0)
        ::close(m_folder);
}

bool Claim::take(const Save &save)
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(save.copy);
    const QByteArray folderPath = path.left(qMax<qsizetype>(1, path.lastIndexOf('/')));
    QString why;
    if (m_folder < 0 && folderPath == QFile::encodeName(FileSaving::keptCopiesFolder()))
        m_folder = openOwnFolder(folderPath, false, why);
    m_name = fileName(path);
    m_fd = m_folder >= 0 ? openLocked(m_folder, m_name) : -1;
    return m_fd >= 0;
}

bool restore(const Save &save, QString &error)
{
    Claim claim;
    claim.take(save);
    return restore(claim, save, error);
}

bool restore(Claim &copy, const Save &save, QString &error)
{
    QByteArray contents;
    Record record;
    if (!copy.take(save) || readRecord(copy.m_fd, record) != RecordState::Whole
        || !readContents(copy.m_fd, record, contents)) {
        error = QStringLiteral("The earlier contents of ") + save.file
              + QStringLiteral(" cannot be read from ") + save.copy + QLatin1Char('.');
        return false;
    }
    // Into the file that was being written, or a new one; never through a
    // link, nor into a file that has come in its place.
    const QByteArray into = QFile::encodeName(save.into);
    constexpr int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int file = -1;
    int err = 0;
    if (save.intoNew) {
        // Made anew, it gets the mode the old file had before a byte is in it.
        file = ::open(into.constData(), Flags | O_CREAT | O_EXCL, 0600);
        if (file >= 0)
            ::fchmod(file, record.mode & 0777);
    } else {
        file = ::open(into.constData(), Flags);
    }
    if (file < 0)
        err = errno;
    struct stat st {};
    bool other = false;
    if (file >= 0 && (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)))
        err = EINVAL;
    else if (file >= 0 && !save.intoNew && !isRecorded(st, FileSaving::identityOf(file).birth, record))
        other = true;
    if (file >= 0 && !err && !other) {
        if (!ReplacementFile::writeAll(file, contents.constData(), contents.size(), 0, err)
            || ::ftruncate(file, off_t(contents.size())) != 0 || ::fsync(file) != 0) {
            if (!err)
                err = errno;
        }
    }
    if (file >= 0)
        ::close(file);
    if (other) {
        error = QStringLiteral("The earlier contents of ") + save.file + QStringLiteral(" are not put back: ")
              + save.into + QStringLiteral(" is another file now.") + keptIn(save.copy);
        return false;
    }
    if (err) {
        error = QStringLiteral("The earlier contents of ") + save.file + QStringLiteral(" cannot be put back (")
              + systemReason(err) + QStringLiteral(").") + keptIn(save.copy);
        return false;
    }
    ::unlinkat(copy.m_folder, copy.m_name.constData(), 0);
    return true;
}

bool discard(const Save &save, QString &error)
{
    Claim claim;
    claim.take(save);
    return discard(claim, save, error);
}

bool discard(Claim &copy, const Save &save, QString &error)
{
    if (!copy.take(save) || ::unlinkat(copy.m_folder, copy.m_name.constData(), 0) != 0) {
        const int err = copy.m_fd < 0 ? EBUSY : errno;
        error = QStringLiteral("The earlier contents of ") + save.file + QStringLiteral(" cannot be removed (")
              + systemReason(err) + QStringLiteral(").") + keptIn(save.copy);
        return false;
    }
    return true;
}

} // namespace InterruptedSaves
