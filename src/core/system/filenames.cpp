/*
 * Explains why a path that leads nowhere may still name a file on disk: the file's name, or a
 * folder's on the way, has bytes that are not valid UTF-8 and so decodes with replacement
 * characters. unreadableName() walks the path to its first missing step and scans that step's
 * folder for a raw name that decodes to it. unreadableNameText() turns the result into a message.
 */
#include "core/system/filenames.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>

namespace FileNames {

bool canBePath(QStringView path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

namespace {

// Whether the folder holds an entry whose bytes are not valid UTF-8 and
// decode to name.
bool holdsUndecodable(const QString &folder, const QString &name)
{
    // readdir gives each name's raw bytes; a folder that cannot be opened answers no.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (!bytes.isValidUtf8() && QFile::decodeName(bytes) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

UnreadableName unreadableName(const QString &path)
{
    constexpr QChar Replacement(0xFFFD);
    // Cheap checks come first, so the disk is searched only for a missing path holding U+FFFD.
    if (!canBePath(path) || !path.contains(Replacement) || QFileInfo::exists(path))
        return {};
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString next = folder == QLatin1String("/") ? folder + part : folder + QLatin1Char('/') + part;
        if (QFileInfo::exists(next)) {
            folder = next;
            continue;
        }
        // The first name on the path that leads nowhere.
        if (part.contains(Replacement) && holdsUndecodable(folder, part))
            return {part, i == parts.size() - 1};
        return {};
    }
    return {};
}

QString unreadableNameText(const UnreadableName &unreadable)
{
    if (unreadable.name.isEmpty())
        return QString();
    if (unreadable.isFile)
        return QStringLiteral("The name of the file cannot be read: it is not valid UTF-8.");
    return QStringLiteral("The name of the folder ") + unreadable.name
           + QStringLiteral(" cannot be read: it is not valid UTF-8.");
}

} // namespace FileNames
