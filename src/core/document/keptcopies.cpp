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

bool writeAll(int fd, const char *data, qsizetype size, off_t at, int &err)
{
    qsizetype done = 0;
    while (done < size) {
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
    mode_t mode = 0600;
    qint64 size = 0;
    qint64 offset = 0; // where the earlier contents start
    // The text the save was writing: its length and digest (none in copies
    // that do not tell it).
    qint64 newSize = -1;
    QByteArray newDigest;
};

QByteArray recordText(const QByteArray &target, const struct stat &st, qint64 size, QByteArrayView newContents)
{
    return kMagic + "file " + target.toPercentEncoding("/") + "\ninode " + QByteArray::number(quint64(st.st_dev))
         + ' ' + QByteArray::number(quint64(st.st_ino)) + "\nmode " + QByteArray::number(st.st_mode & 07777, 8)
         + "\nsize " + QByteArray::number(size) + "\nnew " + QByteArray::number(newContents.size()) + ' '
         + QCryptographicHash::hash(newContents, kDigest).toHex() + "\n\n";
}

// The record of an open copy; false when it is not one (or not whole).
bool readRecord(int fd, Record &record)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    QByteArray head(qMin<qsizetype>(kRecordLimit, st.st_size), Qt::Uninitialized);
    if (!readAt(fd, head.data(), head.size(), 0) || !head.startsWith(kMagic))
        return false;
    const qsizetype end = head.indexOf("\n\n");
    if (end < 0)
        return false;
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
    return sizeKnown && !record.file.isEmpty() && record.size >= 0 && st.st_size == record.offset + record.size;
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

// Opens a copy and takes its lock; -1 when it cannot be opened or a running
// save (or another window) holds it.
int openLocked(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)
        || ::lstat(path.constData(), &named) != 0 || !sameInode(opened, named)) {
        ::close(fd);
        return -1;
    }
    return fd;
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
}

bool KeptCopy::keep(const QByteArray &target, const struct stat &st, QByteArrayView contents,
                    QByteArrayView newContents, QString &error)
{
    const QString folder = FileSaving::keptCopiesFolder();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("A copy of the old contents could not be kept in ") + folder
              + QStringLiteral(", so the file was not written.");
        return false;
    }
    const QByteArray nativeFolder = QFile::encodeName(folder);
    ::chmod(nativeFolder.constData(), 0700);
    const QByteArray record = recordText(target, st, contents.size(), newContents);
    const QByteArray name = ReplacementFile::namePart(target.mid(target.lastIndexOf('/') + 1));
    int err = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray stem = nativeFolder + '/' + name + '.'
                              + QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
        const QByteArray part = stem + kPart;
        const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
            || ::lstat(part.constData(), &named) != 0 || !sameInode(opened, named)) {
            ::close(fd);
            continue;
        }
        const QByteArray kept = stem + kKept;
        err = 0;
        if (writeAll(fd, record.constData(), record.size(), 0, err)
            && writeAll(fd, contents.data(), contents.size(), off_t(record.size()), err)) {
            if (::fsync(fd) != 0 || ::rename(part.constData(), kept.constData()) != 0)
                err = errno;
        }
        if (err) {
            ::unlink(part.constData());
            ::close(fd);
            break;
        }
        ReplacementFile::syncFolder(nativeFolder);
        m_fd = fd;
        m_path = kept;
        return true;
    }
    error = QStringLiteral("A copy of the old contents could not be kept (") + systemReason(err)
          + QStringLiteral("), so the file was not written.");
    return false;
}

void KeptCopy::drop()
{
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
    m_path.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace InterruptedSaves {

QList<Save> find(const QString &file)
{
    QByteArray wanted;
    struct stat wantedStat {};
    bool wantedExists = false;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        wanted = QFile::encodeName(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
        wantedExists = ::stat(QFile::encodeName(file).constData(), &wantedStat) == 0;
    }
    const QString folder = FileSaving::keptCopiesFolder();
    QList<Save> found;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*.kept")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString copy = folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(copy);
        const int fd = openLocked(native);
        if (fd < 0)
            continue;
        // A copy never finished: its file was not touched.
        if (name.endsWith(QLatin1String(".part"))) {
            ::unlink(native.constData());
            ::close(fd);
            continue;
        }
        Record record;
        if (!readRecord(fd, record)) {
            ::close(fd);
            continue;
        }
        if (!wanted.isEmpty() && record.file != wanted) {
            struct stat recorded {};
            const bool sameFile = wantedExists && quint64(wantedStat.st_dev) == record.device
                               && quint64(wantedStat.st_ino) == record.inode
                               && ::stat(record.file.constData(), &recorded) == 0 && sameInode(recorded, wantedStat);
            if (!sameFile) {
                ::close(fd);
                continue;
            }
        }
        // Nothing lost: the file holds its earlier contents still, or the
        // save had written all of its text.
        if (fileHolds(record.file, fd, record) || fileHoldsNew(record.file, record)) {
            ::unlink(native.constData());
            ::close(fd);
            continue;
        }
        struct stat st {};
        ::fstat(fd, &st);
        Save save;
        save.copy = copy;
        save.file = QFile::decodeName(record.file);
        save.time = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
        save.size = record.size;
        found << save;
        ::close(fd);
    }
    std::stable_sort(found.begin(), found.end(), [](const Save &a, const Save &b) { return a.time < b.time; });
    return found;
}

bool restore(const Save &save, QString &error)
{
    const QByteArray copy = QFile::encodeName(save.copy);
    const int fd = openLocked(copy);
    Record record;
    QByteArray contents;
    if (fd < 0 || !readRecord(fd, record) || !readContents(fd, record, contents)) {
        if (fd >= 0)
            ::close(fd);
        error = QStringLiteral("The earlier contents of ") + save.file
              + QStringLiteral(" cannot be read from ") + save.copy + QLatin1Char('.');
        return false;
    }
    // Into the file that is there, never through a link put in its place.
    constexpr int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int file = ::open(record.file.constData(), Flags);
    if (file < 0 && errno == ENOENT) {
        // Made anew, it gets the mode the old file had before a byte is in it.
        file = ::open(record.file.constData(), Flags | O_CREAT | O_EXCL, 0600);
        if (file >= 0)
            ::fchmod(file, record.mode & 0777);
    }
    int err = file < 0 ? errno : 0;
    struct stat st {};
    if (file >= 0 && (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)))
        err = EINVAL;
    if (file >= 0 && !err) {
        if (!writeAll(file, contents.constData(), contents.size(), 0, err)
            || ::ftruncate(file, off_t(contents.size())) != 0 || ::fsync(file) != 0) {
            if (!err)
                err = errno;
        }
    }
    if (file >= 0)
        ::close(file);
    if (err) {
        ::close(fd);
        error = QStringLiteral("The earlier contents of ") + save.file + QStringLiteral(" cannot be put back (")
              + systemReason(err) + QStringLiteral(").") + keptIn(save.copy);
        return false;
    }
    ::unlink(copy.constData());
    ::close(fd);
    return true;
}

bool discard(const Save &save, QString &error)
{
    const QByteArray copy = QFile::encodeName(save.copy);
    const int fd = openLocked(copy);
    if (fd < 0 || ::unlink(copy.constData()) != 0) {
        const int err = fd < 0 ? EBUSY : errno;
        if (fd >= 0)
            ::close(fd);
        error = QStringLiteral("The earlier contents of ") + save.file + QStringLiteral(" cannot be removed (")
              + systemReason(err) + QStringLiteral(").") + keptIn(save.copy);
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace InterruptedSaves
