/*
 * Writes a document's text to disk. write() encodes the text and hands the bytes to writeBytes(),
 * which builds a FileSaving::Check from the document's identity and the chosen flag and runs
 * writeChecked(). writeChecked() turns away folders, missing parent folders and the user's own
 * read-only files before writing, then sorts FileSaving's error into a short heading through
 * Files::fileError. refused tells the caller that the writer declined what is at the name, as
 * opposed to an ordinary failure.
 */
#include "core/document/textfiles.h"

#include "core/document/filesaving.h"
#include "core/system/files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace TextFiles {

namespace {

using Files::fileError;

bool writeChecked(const QString &path, const QByteArray &bytes, QString *why, FileSaving::Check &check, bool &refused)
{
    // A link at the name is not looked through: the writer says what it is.
    const QFileInfo info(path);
    const bool link = info.isSymLink();
    if (!link && info.isDir())
        return fileError(why, QStringLiteral("Path/File access error"), path, QStringLiteral("a folder, not a file"));
    if (!info.absoluteDir().exists())
        return fileError(why, QStringLiteral("Path not found"), path);
    // Another user's file there is the writer's to refuse, saying whose.
    if (!link && info.exists() && info.ownerId() == ::geteuid() && !info.isWritable())
        return fileError(why, QStringLiteral("Permission denied"), path);
    QString error;
    if (FileSaving::writeBytes(path, bytes, error, &check))
        return true;
    // The writer's own sentence is passed on unchanged, without a heading.
    if (check.replaced) {
        // What is at the name is not the program's to write: the writer's
        // sentence says what it is.
        refused = true;
        *why = error;
        return false;
    }
    // The error is matched against the system's strerror wording for ENOSPC and EACCES, decoded
    // from the local encoding, so a heading is chosen only when that wording appears inside
    // FileSaving's message.
    if (error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        return fileError(why, QStringLiteral("Disk full"), path, error);
    if (error.contains(QString::fromLocal8Bit(std::strerror(EACCES))) || error.contains(QStringLiteral("does not allow new files")))
        return fileError(why, QStringLiteral("Permission denied"), path, error);
    return fileError(why, QStringLiteral("Path/File access error"), path, error);
}

} // namespace

bool write(const QString &path, const QString &text, TextEncoding encoding, QString *error,
           const FileSaving::FileIdentity &document, bool chosen, bool *refused)
{
    QByteArray bytes;
    QString why;
    // An empty path skips encoding, so that writeBytes gives its no-file-name error.
    if (!path.isEmpty() && !Files::encodeText(text, encoding, bytes, &why)) {
        if (error)
            *error = why + QStringLiteral(": ") + path;
        if (refused)
            *refused = false;
        return false;
    }
    return writeBytes(path, bytes, error, document, chosen, refused);
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error, const FileSaving::FileIdentity &document,
                bool chosen, bool *refused)
{
    // notOurs stays false unless writeChecked sets it, so an empty path or an ordinary failure
    // reports refused as false.
    bool notOurs = false;
    FileSaving::Check check;
    check.document = document;
    check.chosen = chosen;
    QString why;
    if (path.isEmpty())
        why = QStringLiteral("No file name was given");
    else if (writeChecked(path, bytes, &why, check, notOurs))
        return true;
    if (error)
        *error = why;
    if (refused)
        *refused = notOurs;
    return false;
}

} // namespace TextFiles
