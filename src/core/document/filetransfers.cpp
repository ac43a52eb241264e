#include "core/document/filetransfers.h"

#include "core/document/fileasread.h"
#include "core/document/filesaving.h"
#include "core/system/fileoperations.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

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

// What is at the name itself (a link, not what it leads to); false for
// nothing.
bool entryAt(const QString &path, struct stat &st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

namespace FileTransfers {

bool copyFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead, FileSaving::FileIdentity *written)
{
    // The document's file is read through the handle checked against it.
    FileAsRead::Handle asReadHandle;
    if (asRead.known) {
        const FileAsRead::Outcome opened = asReadHandle.open(source, asRead, error);
        if (opened == FileAsRead::Outcome::Replaced)
            error = FileSaving::somethingAt(source) ? FileAsRead::replacedSentence(source, QStringLiteral("copied"))
                                                    : QStringLiteral("%1 does not exist.").arg(source);
        if (opened != FileAsRead::Outcome::Done) {
            if (opened == FileAsRead::Outcome::Failed)
                error = QStringLiteral("Cannot read %1: %2").arg(source, error);
            return false;
        }
    }
    error = FileOperations::transferRefusal(source, target, replace);
    if (!error.isEmpty())
        return false;
    QFile in(source);
    const bool opened = asRead.known ? in.open(asReadHandle.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
                                     : in.open(QIODevice::ReadOnly);
    if (!opened) {
        error = QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    FileSaving::Check check;
    check.document = FileSaving::identityOf(in.handle());
    if (!check.document.known) {
        error = QStringLiteral("Cannot read %1: %2").arg(source, systemReason(errno));
        return false;
    }
    // The copy has the source's permissions from its creation on, before
    // it has a byte of the source or the name it is copied to; a
    // document's file no more than it had as it was read.
    if (asRead.known)
        check.document = FileSaving::mostPrivate(check.document, asRead);
    check.mode = int(check.document.mode & 0777);
    check.chosen = replace;
    bool readFailed = false;
    const bool copied = FileSaving::writeFile(
        target,
        [&](QIODevice &out, QString &why) {
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(1 << 20);
                if (chunk.isEmpty() && in.error() != QFile::NoError)
                    break;
                if (out.write(chunk) != chunk.size()) {
                    why = QStringLiteral("The file cannot be written (") + out.errorString() + QStringLiteral(").");
                    return false;
                }
            }
            if (in.error() != QFile::NoError) {
                readFailed = true;
                why = QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
                return false;
            }
            return true;
        },
        error, &check);
    if (!copied && !readFailed)
        error = QStringLiteral("Cannot write %1. %2").arg(target, error);
    if (copied && written)
        *written = check.written;
    return copied;
}

namespace {

// Why a rename that the system refused does not move the file.
QString moveFailure(const QString &source, const QString &target, int err)
{
    struct stat there {};
    // Another user's file, or a link another user made, in a folder that
    // lets only its owner replace it (a sticky folder).
    if ((err == EPERM || err == EACCES) && entryAt(target, there) && there.st_uid != ::geteuid()) {
        const QString what = S_ISLNK(there.st_mode)
                               ? QStringLiteral("%1 is a symbolic link to %2; it belongs to another user (%3)")
                                     .arg(target, QFileInfo(target).symLinkTarget(), FileSaving::userName(there.st_uid))
                               : QStringLiteral("%1 belongs to another user (%2)")
                                     .arg(target, FileSaving::userName(there.st_uid));
        return QStringLiteral("Cannot move %1 to %2: %3 and its folder does not let it be replaced (%4); it is left "
                              "as it is.")
            .arg(source, target, what, systemReason(err));
    }
    return QStringLiteral("Cannot move %1 to %2: %3").arg(source, target, systemReason(err));
}

QString notMoved(const QString &source)
{
    return source + QStringLiteral(" has been replaced on disk since it was opened, so it is not moved. Open it again "
                                   "to move the file that is there now.");
}

// The sentence of an operation on the document's file that found another
// file at its name, with what became of that file where it matters.
QString replaced(const QString &sentence, const QString &note)
{
    return note.isEmpty() ? sentence : sentence + QLatin1Char(' ') + note;
}

} // namespace

bool moveFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead, FileSaving::FileIdentity *moved)
{
    if (moved)
        *moved = asRead;
    if (asRead.known && !FileAsRead::isAsRead(source, asRead)) {
        error = notMoved(source);
        return false;
    }
    error = FileOperations::transferRefusal(source, target, replace);
    if (!error.isEmpty())
        return false;
    int err = 0;
    if (asRead.known) {
        // Through the folders' descriptors, the moved entry checked before
        // anything else is done with it.
        QString note;
        switch (FileAsRead::rename(source, asRead, target, replace, note, err)) {
        case FileAsRead::Outcome::Done:
            return true;
        case FileAsRead::Outcome::Replaced:
            error = replaced(notMoved(source), note);
            return false;
        case FileAsRead::Outcome::Failed:
            error = moveFailure(source, target, err);
            return false;
        case FileAsRead::Outcome::OtherFileSystem:
            break;
        }
    } else {
        // A rename takes the name itself: a link there is replaced, never
        // followed.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
            return true;
        err = errno;
        if (err != EXDEV) {
            error = moveFailure(source, target, err);
            return false;
        }
    }
    // Another file system: copy, then remove the source.
    if (!copyFile(source, target, replace, error, asRead, moved))
        return false;
    if (!removeFile(source, false, error, asRead)) {
        error = QStringLiteral("%1 was copied to %2 but cannot be removed: %3").arg(source, target, error);
        return false;
    }
    return true;
}

bool renameFile(const QString &path, const QString &newName, QString &error, const FileSaving::FileIdentity &asRead)
{
    if (!asRead.known)
        return FileOperations::renameFile(path, newName, error);
    if (!FileAsRead::isAsRead(path, asRead)) {
        error = FileAsRead::replacedSentence(path, QStringLiteral("renamed"));
        return false;
    }
    const QString target = QFileInfo(path).path() + QLatin1Char('/') + newName;
    error = FileOperations::transferRefusal(path, target, false);
    if (!error.isEmpty())
        return false;
    int err = 0;
    QString note;
    switch (FileAsRead::rename(path, asRead, target, false, note, err)) {
    case FileAsRead::Outcome::Done:
        return true;
    case FileAsRead::Outcome::Replaced:
        error = replaced(FileAsRead::replacedSentence(path, QStringLiteral("renamed")), note);
        return false;
    default:
        error = FileOperations::renameFailure(path, newName, err);
        return false;
    }
}

bool removeFile(const QString &path, bool toTrash, QString &error, const FileSaving::FileIdentity &asRead)
{
    if (!asRead.known)
        return toTrash ? FileOperations::moveToTrash(path, error) : FileOperations::removeFile(path, error);
    QString note;
    switch (FileAsRead::remove(path, asRead, toTrash, note)) {
    case FileAsRead::Outcome::Done:
        return true;
    case FileAsRead::Outcome::Replaced:
        error = replaced(FileAsRead::replacedSentence(path, QStringLiteral("deleted")), note);
        return false;
    default:
        error = note;
        return false;
    }
}

} // namespace FileTransfers
