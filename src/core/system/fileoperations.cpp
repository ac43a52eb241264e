#include "core/system/fileoperations.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A file name as a message shows it: a long one keeps its start and its
// end (with the extension) and says how long it is, so that the message
// box can fit it.
QString shownName(const QString &name)
{
    constexpr qsizetype Keep = 20;
    if (name.size() <= 2 * Keep + 8)
        return QLatin1Char('\'') + name + QLatin1Char('\'');
    return QStringLiteral("'%1\u2026%2' (%3 bytes)")
        .arg(name.left(Keep), name.right(Keep))
        .arg(QFile::encodeName(name).size());
}

} // namespace

namespace FileOperations {

QString transferRefusal(const QString &source, const QString &target, bool replace)
{
    const QFileInfo from(source);
    if (!from.exists())
        return QStringLiteral("%1 does not exist.").arg(source);
    if (!from.isFile())
        return QStringLiteral("%1 is not a file.").arg(source);
    // What is at the name itself: a link, even one that leads nowhere, is
    // something there.
    struct stat to {}, file {};
    const bool there = ::lstat(QFile::encodeName(target).constData(), &to) == 0;
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()
        || (there && ::stat(QFile::encodeName(source).constData(), &file) == 0 && file.st_dev == to.st_dev
            && file.st_ino == to.st_ino))
        return QStringLiteral("%1 and %2 are the same file.").arg(source, target);
    if (there && S_ISDIR(to.st_mode))
        return QStringLiteral("%1 is a folder.").arg(target);
    if (there && !replace)
        return QStringLiteral("%1 already exists.").arg(target);
    if (there && !S_ISREG(to.st_mode) && !S_ISLNK(to.st_mode))
        return QStringLiteral("%1 is not a regular file.").arg(target);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return QStringLiteral("The folder %1 does not exist.").arg(QFileInfo(target).absolutePath());
    return QString();
}

bool renameFile(const QString &path, const QString &newName, QString &error)
{
    const QString target = QFileInfo(path).path() + QLatin1Char('/') + newName;
    error = transferRefusal(path, target, false);
    if (!error.isEmpty())
        return false;
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    error = renameFailure(path, newName, errno);
    return false;
}

QString renameFailure(const QString &path, const QString &newName, int err)
{
    return QStringLiteral("Cannot rename %1 to %2: %3.")
        .arg(shownName(QFileInfo(path).fileName()), shownName(newName), systemReason(err));
}

bool moveToTrash(const QString &path, QString &error, QString *trashed)
{
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("%1 is not a file.").arg(path);
        return false;
    }
    // The trash in the user's data folder is made only inside a folder that
    // exists; without one, Qt 6.4 "trashes" into the current folder.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);
    QFile file(path);
    if (!file.moveToTrash()) {
        error = QStringLiteral("Cannot move %1 to the trash: %2").arg(path, file.errorString());
        return false;
    }
    if (trashed)
        *trashed = file.fileName();
    return true;
}

bool removeFile(const QString &path, QString &error)
{
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("%1 is not a file.").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        error = QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace FileOperations
