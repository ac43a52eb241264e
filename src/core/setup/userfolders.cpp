/*
 * Resolves the two install folders from the environment and maps setup.inf's folder names onto
 * them.
 */
#include "core/setup/userfolders.h"

#include <QDir>

UserFolders UserFolders::fromEnvironment()
{
    const QString home = QDir::homePath();
    UserFolders folders;
    folders.bin = QDir::cleanPath(home + QStringLiteral("/.local/bin"));
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME falls back to ~/.local/share; cleanPath drops doubled and
    // trailing slashes.
    folders.data = QDir::isAbsolutePath(dataHome) ? QDir::cleanPath(dataHome)
                                                  : QDir::cleanPath(home + QStringLiteral("/.local/share"));
    return folders;
}

QString UserFolders::folder(const QString &base) const
{
    // The match ignores case, so "BIN" gives bin.
    if (base.compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0)
        return bin;
    if (base.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return data;
    return QString();
}
