/*
 * Finds, lists and deletes the temporary files Csound leaves behind. find takes the folder's
 * entries that match "csound-*", keeps those whose whole name passes isTemporaryName, then keeps
 * only regular files owned by this user that nobody else may read, write or run. remove takes such
 * a list and deletes each path, counting the ones that went. questionText builds the prompt that
 * shows the folder and the count.
 */
#include "core/system/csoundtempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace CsoundTempFiles {

namespace {

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    // Compares code units with ASCII ranges, so letters and digits outside ASCII never count.
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

} // namespace

bool isTemporaryName(QStringView name)
{
    static constexpr QStringView prefix = u"csound-";
    // "csound-" (7) plus six letters or digits: "csound-a1B2c3" (13) and "csound-a1B2c3.orc" pass;
    // "csound-a1B2c3." (nothing after the dot) and "csound-a1b2" (11 < 13) fail.
    constexpr qsizetype stem = 7 + 6;
    if (name.size() < stem || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < stem; ++i) {
        if (!isAsciiAlnum(name[i]))
            return false;
    }
    if (name.size() == stem)
        return true;
    // An extension: a dot and at least one letter or digit.
    if (name[stem] != QLatin1Char('.') || name.size() == stem + 1)
        return false;
    for (qsizetype i = stem + 1; i < name.size(); ++i) {
        if (!isAsciiAlnum(name[i]))
            return false;
    }
    return true;
}

QStringList find(const QString &folder)
{
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({ QStringLiteral("csound-*") }, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Each file's owner id is compared with this, so files of any other user are skipped.
    const uint me = uint(::getuid());
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        // isSymLink is tested first because isFile and ownerId follow a link, so a link to one of
        // the user's own files would otherwise pass.
        if (info.isSymLink() || !info.isFile() || info.ownerId() != me)
            continue;
        // Csound creates them for its user alone (mode 0600).
        if (info.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
               | QFileDevice::WriteOther | QFileDevice::ExeOther))
            continue;
        paths.append(info.filePath());
    }
    return paths;
}

int remove(const QStringList &paths)
{
    int removed = 0;
    for (const QString &path : paths) {
        // A file that cannot be removed is simply not counted; the loop goes on with the rest.
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

QString questionText(const QString &folder, int count)
{
    return QStringLiteral("Temporary directory: ") + folder + QStringLiteral("\r\n\r\nCsound temporary files found: ")
         + QString::number(count)
         + QStringLiteral("\r\n\r\nDo you want to delete these files?\r\nPress No to show temporary directory.");
}

} // namespace CsoundTempFiles
