#include "core/document/filetransfers.h"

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
              const FileSaving::FileIdentity &asRead)
{
    error = FileOperations::transferRefusal(source, target, replace);
    if (!error.isEmpty())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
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
    return copied;
}

bool moveFile(const QString &source, const QString &target, bool replace, QString &error,
              const FileSaving::FileIdentity &asRead)
{
    error = FileOperations::transferRefusal(source, target, replace);
    if (!error.isEmpty())
        return false;
    // A rename takes the name itself: a link there is replaced, never
    // followed.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    const int err = errno;
    struct stat there {};
    // Another user's file, or a link another user made, in a folder that
    // lets only its owner replace it (a sticky folder).
    if ((err == EPERM || err == EACCES) && entryAt(target, there) && there.st_uid != ::geteuid()) {
        const QString what = S_ISLNK(there.st_mode)
                               ? QStringLiteral("%1 is a symbolic link to %2; it belongs to another user (%3)")
                                     .arg(target, QFileInfo(target).symLinkTarget(), FileSaving::userName(there.st_uid))
                               : QStringLiteral("%1 belongs to another user (%2)")
                                     .arg(target, FileSaving::userName(there.st_uid));
        error = QStringLiteral("Cannot move %1 to %2: %3 and its folder does not let it be replaced (%4); it is left "
                               "as it is.")
                    .arg(source, target, what, systemReason(err));
        return false;
    }
    if (err != EXDEV) {
        error = QStringLiteral("Cannot move %1 to %2: %3").arg(source, target, systemReason(err));
        return false;
    }
    // Another file system: copy, then remove the source.
    if (!copyFile(source, target, replace, error, asRead))
        return false;
    QFile original(source);
    if (!original.remove()) {
        error = QStringLiteral("%1 was copied to %2 but cannot be removed: %3")
                    .arg(source, target, original.errorString());
        return false;
    }
    return true;
}

} // namespace FileTransfers
