#include "core/system/pathparts.h"

#include "core/system/files.h"
#include "core/settings/settings.h"

#include <QDir>
#include <QFileInfo>

namespace PathParts {
QString CsoundPath;
QString Csound2Path;
QString HelpPath;
QString EditorPath;
QString PlayerPath;
} // namespace PathParts

namespace PathParts {

namespace {

// The name of the file the path names, as found on disk; empty when none.
QString foundFileName(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.fileName();
    const QString name = info.fileName();
    if (!Files::hasWildcards(name))
        return QString();
    const QDir dir = info.dir();
    for (const QString &entry : Files::matchingEntries(dir.path(), name, false))
        if (QFileInfo(dir.filePath(entry)).isFile())
            return entry;
    return QString();
}

} // namespace

QString filePart(int mode, const QString &path, const QString &documentPath)
{
    const QString p = path.isEmpty() ? documentPath : path;
    if (p.isEmpty())
        return QString();
    const QChar slash = QLatin1Char('/');
    const QChar dot = QLatin1Char('.');
    switch (mode) {
    case 0: {
        for (qsizetype i = p.size() - 1; i >= 0; --i) {
            if (p.at(i) == slash)
                break;
            if (p.at(i) == dot)
                return p.left(i);
        }
        return p;
    }
    case 1: {
        const qsizetype i = p.lastIndexOf(slash);
        return i < 0 ? QString() : p.left(i);
    }
    case 2: {
        const QString name = foundFileName(p);
        const qsizetype i = name.lastIndexOf(dot);
        return i < 0 ? name : name.left(i);
    }
    case 3:
        return p.contains(QLatin1Char(' ')) ? QLatin1Char('"') + p + QLatin1Char('"') : p;
    case 4: {
        const QString name = foundFileName(p);
        const qsizetype i = name.lastIndexOf(dot);
        return i < 0 ? QString() : name.mid(i + 1);
    }
    default:
        return QString();
    }
}

void loadToolPaths()
{
    PathParts::CsoundPath = Settings::readText(SettingKey::Csound);
    PathParts::Csound2Path = Settings::readText(SettingKey::Csound2);
    PathParts::HelpPath = Settings::readText(SettingKey::HelpFile);
    PathParts::EditorPath = Settings::readText(SettingKey::SoundEditor);
    PathParts::PlayerPath = Settings::readText(SettingKey::SoundPlayer);
}

} // namespace PathParts
