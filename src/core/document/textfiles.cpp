#include "core/document/textfiles.h"

#include "core/document/filesaving.h"
#include "core/system/files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace TextFiles {

namespace {

using Files::fileError;

bool writeBytes(const QString &path, const QByteArray &bytes, QString *why, FileSaving::Check &check)
{
    // A link at the name is not looked through: the writer says what it is.
    const QFileInfo info(path);
    const bool link = info.isSymLink();
    if (!link && info.isDir())
        return fileError(why, QStringLiteral("Path/File access error"), path, QStringLiteral("a folder, not a file"));
    if (!info.absoluteDir().exists())
        return fileError(why, QStringLiteral("Path not found"), path);
    if (!link && info.exists() && !info.isWritable())
        return fileError(why, QStringLiteral("Permission denied"), path);
    QString error;
    if (FileSaving::writeBytes(path, bytes, error, &check))
        return true;
    if (check.replaced)
        return fileError(why, QStringLiteral("Path/File access error"), path, error);
    if (error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        return fileError(why, QStringLiteral("Disk full"), path, error);
    if (error.contains(QString::fromLocal8Bit(std::strerror(EACCES))) || error.contains(QStringLiteral("does not allow new files")))
        return fileError(why, QStringLiteral("Permission denied"), path, error);
    return fileError(why, QStringLiteral("Path/File access error"), path, error);
}

} // namespace

bool write(const QString &path, const QString &text, TextEncoding encoding, QString *error,
           const FileSaving::FileIdentity &document, bool chosen)
{
    FileSaving::Check check;
    check.document = document;
    check.chosen = chosen;
    QString why;
    QByteArray bytes;
    if (path.isEmpty())
        why = QStringLiteral("No file name was given");
    else if (!Files::encodeText(text, encoding, bytes, &why))
        why += QStringLiteral(": ") + path;
    else if (writeBytes(path, bytes, &why, check))
        return true;
    if (error)
        *error = why;
    return false;
}

} // namespace TextFiles
