/*
 * Builds the ordered list of sound file paths for a document, and returns the first of them that
 * exists.
 */
#include "core/sound/soundfilesearch.h"

#include "core/system/pathparts.h"

#include <QDir>
#include <QFileInfo>

namespace SoundFileSearch {

QStringList candidates(const QString &documentPath, const QProcessEnvironment &environment)
{
    if (documentPath.isEmpty())
        return {};
    const QString name = PathParts::baseName(documentPath);
    if (name.isEmpty())
        return {};
    const QString stem = PathParts::withoutExtension(documentPath);
    QStringList folders;
    // SFDIR comes before SSDIR; an unset or empty variable adds no folder.
    for (const char *variable : {"SFDIR", "SSDIR"}) {
        const QString folder = environment.value(QLatin1String(variable));
        if (!folder.isEmpty())
            folders << QDir(folder).filePath(name);
    }
    QStringList out;
    // Extensions form the outer loop, so every .wav place is tried before any .aif place; with
    // both variables set there are nine candidates.
    for (const char *ext : {"wav", "aif", "aiff"}) {
        const QString dotExt = QLatin1Char('.') + QLatin1String(ext);
        out << stem + dotExt;
        for (const QString &inFolder : folders)
            out << inFolder + dotExt;
    }
    return out;
}

QString find(const QString &documentPath, const QProcessEnvironment &environment)
{
    for (const QString &candidate : candidates(documentPath, environment)) {
        // isFile() passes over a folder that bears a candidate's name.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

} // namespace SoundFileSearch
