/*
 * Splits paths into folder, name and extension by searching the string for "/" and ".". baseName
 * and extension first look the name up on disk through foundFileName, so they describe an existing
 * file, or the first file a wildcard name matches.
 */
#include "core/system/pathparts.h"

#include "core/system/files.h"

#include <QDir>
#include <QFileInfo>

namespace PathParts {

namespace {

// The name of the file the path names, as found on disk; empty when none.
QString foundFileName(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.fileName();
    const QString name = info.fileName();
    // A name that does not exist and holds no "*" or "?" names no file, so the folder is not
    // listed.
    if (!Files::hasWildcards(name))
        return QString();
    const QDir dir = info.dir();
    for (const QString &entry : Files::matchingEntries(dir.path(), name, false))
        if (QFileInfo(dir.filePath(entry)).isFile())
            return entry;
    return QString();
}

} // namespace

QString withoutExtension(const QString &path)
{
    // Scans backward, and a "/" met before any "." stops the search: "a.b/c" stays whole, while
    // "dir/f.tar.gz" gives "dir/f.tar".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path.at(i) == QLatin1Char('/'))
            break;
        if (path.at(i) == QLatin1Char('.'))
            return path.left(i);
    }
    return path;
}

QString folder(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i);
}

QString baseName(const QString &path)
{
    const QString name = path.isEmpty() ? QString() : foundFileName(path);
    // Only the last dot counts: "pack.tar.gz" gives base name "pack.tar" and extension "gz".
    const qsizetype i = name.lastIndexOf(QLatin1Char('.'));
    return i < 0 ? name : name.left(i);
}

QString extension(const QString &path)
{
    const QString name = path.isEmpty() ? QString() : foundFileName(path);
    const qsizetype i = name.lastIndexOf(QLatin1Char('.'));
    return i < 0 ? QString() : name.mid(i + 1);
}

QString withoutQuotes(const QString &path)
{
    qsizetype start = 0;
    // Quotes are stripped from each end independently. A path made only of three quotes leaves
    // start at 3 and end at 3, giving an empty string.
    while (start < path.size() && path[start] == QLatin1Char('"'))
        ++start;
    qsizetype end = path.size();
    while (end > start && path[end - 1] == QLatin1Char('"'))
        --end;
    return path.mid(start, end - start);
}

} // namespace PathParts
