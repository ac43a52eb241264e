#include "core/document/backups.h"

#include "core/document/documentio.h"
#include "core/document/fileasread.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Backups {

QString backupPath(const QString &documentPath, const QString &folder, const QDate &date)
{
    if (documentPath.isEmpty())
        return QString();
    const qsizetype slash = documentPath.lastIndexOf(QLatin1Char('/'));
    const QString name = documentPath.mid(slash + 1);
    QString target = folder.isEmpty() ? documentPath.left(qMax<qsizetype>(slash, 0)) : folder;
    if (target.endsWith(QLatin1Char('/')) && target.size() > 1)
        target.chop(1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString stamp = QLatin1Char('(') + date.toString(QStringLiteral("yy-MM-dd")) + QLatin1Char(')');
    QString backupName = base + stamp;
    if (dot >= 0)
        backupName += QLatin1Char('.') + name.mid(dot + 1);
    if (target == QLatin1String("/"))
        return target + backupName;
    return target + QLatin1Char('/') + backupName;
}

QString confirmationText(const QString &documentPath, const QString &backupPath)
{
    return QStringLiteral("Original file: ") + documentPath + QStringLiteral("\r\n\r\nBackup file: ") + backupPath
         + QStringLiteral("\r\n\r\nDo you want to continue?");
}

Outcome createBackup(const QString &source, const QString &target, bool replace, QString &error,
                     const FileSaving::FileIdentity &asRead)
{
    error.clear();
    // The document's file is read through the handle checked against it,
    // never whatever took its name.
    FileAsRead::Handle asReadHandle;
    if (asRead.known) {
        const FileAsRead::Outcome opened = asReadHandle.open(source, asRead, error);
        // Nothing at the name: the file is gone, as it is told for a
        // file that is not the document's.
        if (opened == FileAsRead::Outcome::Replaced)
            error = FileSaving::somethingAt(source) ? FileAsRead::replacedSentence(source, QStringLiteral("backed up"))
                                                    : QStringLiteral("The document's file does not exist.");
        if (opened != FileAsRead::Outcome::Done)
            return Outcome::Failed;
    }
    const QFileInfo from(source);
    if (!asRead.known && !from.isFile()) {
        error = from.exists() ? QStringLiteral("The document's path is not a regular file.")
                              : QStringLiteral("The document's file does not exist.");
        return Outcome::Failed;
    }
    // What is at the backup's name is looked at as it is: a link there is
    // never followed (the user's word replaces the link itself).
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat entry {};
    const bool there = ::lstat(nativeTarget.constData(), &entry) == 0;
    const bool link = there && S_ISLNK(entry.st_mode);
    if (there) {
        if (!replace)
            return Outcome::Exists;
        if (!link && !S_ISREG(entry.st_mode)) {
            error = QStringLiteral("The backup path is not a regular file.");
            return Outcome::Failed;
        }
        struct stat document {};
        const bool documentKnown = asRead.known ? ::fstat(asReadHandle.handle(), &document) == 0
                                                : ::stat(QFile::encodeName(source).constData(), &document) == 0;
        if (!link && documentKnown && document.st_dev == entry.st_dev && document.st_ino == entry.st_ino) {
            error = QStringLiteral("The backup would replace the document itself.");
            return Outcome::Failed;
        }
    }

    QFile in(source);
    if (!(asRead.known ? in.open(asReadHandle.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
                       : in.open(QIODevice::ReadOnly))) {
        error = QStringLiteral("The document's file cannot be read (") + in.errorString() + QStringLiteral(").");
        return Outcome::Failed;
    }
    // Read-only alone, from its first byte on: the document's read
    // permissions (its owner's always), no write or execute; its group the
    // document's where it can be given, else the group may not read it.
    // Whatever is at the name now is no more open than the document's
    // file as it was read.
    FileSaving::Check check;
    check.chosen = replace;
    check.document = FileSaving::identityOf(in.handle());
    if (check.document.known && asRead.known)
        check.document = FileSaving::mostPrivate(check.document, asRead);
    check.mode = int((check.document.mode & 0444) | 0400);
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || !check.document.known) {
        error = QStringLiteral("The document's file cannot be read (") + in.errorString() + QStringLiteral(").");
        return Outcome::Failed;
    }
    in.close();

    // The old backup, a plain file of the user's own, is read-only, which
    // the atomic replacement refuses: it is made writable by its owner for
    // the moment of the replacement only (through a descriptor of that
    // file, never by a path that may lead elsewhere).
    int old = -1;
    mode_t oldMode = 0;
    if (there && !link && entry.st_uid == ::geteuid() && !(entry.st_mode & S_IWUSR)) {
        old = ::open(nativeTarget.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (old >= 0 && ::fstat(old, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()) {
            oldMode = opened.st_mode & 07777;
            ::fchmod(old, oldMode | S_IWUSR);
        } else if (old >= 0) {
            ::close(old);
            old = -1;
        }
    }
    const bool saved = DocumentIo::saveDocumentBytes(target, bytes, error, &check);
    if (old >= 0) {
        if (!saved)
            ::fchmod(old, oldMode);
        ::close(old);
    }
    if (!saved)
        return Outcome::Failed;
    return Outcome::Created;
}

} // namespace Backups
