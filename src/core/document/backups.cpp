#include "core/document/backups.h"

#include "core/document/documentio.h"

#include <QFile>
#include <QFileInfo>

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

Outcome createBackup(const QString &source, const QString &target, bool replace, QString &error)
{
    error.clear();
    const QFileInfo from(source);
    if (!from.isFile()) {
        error = from.exists() ? QStringLiteral("The document's path is not a regular file.")
                              : QStringLiteral("The document's file does not exist.");
        return Outcome::Failed;
    }
    const QFileInfo to(target);
    if (to.exists() || to.isSymLink()) {
        if (!replace)
            return Outcome::Exists;
        if (to.isDir() || !to.isFile() || to.isSymLink()) {
            error = QStringLiteral("The backup path is not a regular file.");
            return Outcome::Failed;
        }
        if (to.canonicalFilePath() == from.canonicalFilePath()) {
            error = QStringLiteral("The backup would replace the document itself.");
            return Outcome::Failed;
        }
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The document's file cannot be read (") + in.errorString() + QStringLiteral(").");
        return Outcome::Failed;
    }
    // Read-only alone, from its first byte on: the document's read
    // permissions (its owner's always), no write or execute; its group the
    // document's where it can be given, else the group may not read it.
    FileSaving::Check check;
    check.document = FileSaving::identityOf(in.handle());
    check.mode = int((check.document.mode & 0444) | 0400);
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || !check.document.known) {
        error = QStringLiteral("The document's file cannot be read (") + in.errorString() + QStringLiteral(").");
        return Outcome::Failed;
    }
    in.close();

    // The old backup is read-only, which the atomic replacement refuses:
    // it is made writable by its owner for the moment of the replacement
    // only.
    const bool replacing = to.exists();
    const QFileDevice::Permissions oldPermissions = replacing ? to.permissions() : QFileDevice::Permissions();
    if (replacing && !(oldPermissions & QFileDevice::WriteOwner))
        QFile::setPermissions(target, oldPermissions | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    if (!DocumentIo::saveDocumentBytes(target, bytes, error, &check)) {
        if (replacing)
            QFile::setPermissions(target, oldPermissions);
        return Outcome::Failed;
    }
    return Outcome::Created;
}

} // namespace Backups
