/*
 * Answers fixed facts about the program and searches its data folders in a set order.
 */
#include "core/system/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppInfo {

QString title() { return QStringLiteral("Kantrel"); }
// The version numbers come from macros defined at build time.
int major() { return KANTREL_VERSION_MAJOR; }
int minor() { return KANTREL_VERSION_MINOR; }
int revision() { return KANTREL_VERSION_PATCH; }

QString legalCopyright()
{
    return QStringLiteral("Copyright \u00A9 the Kantrel developers. GPL-3.0-or-later.");
}

QString webPageAddress() { return QStringLiteral("https://kantrel.example.org/"); }
QString feedbackAddress() { return QStringLiteral("feedback@kantrel.example.org"); }

QString writableDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kantrel");
}

QStringList dataFolders()
{
    QStringList folders{writableDataFolder()};
    // applicationDirPath() needs an application object, so without one only the writable folder is
    // searched.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty()) {
        folders << appDir + QStringLiteral("/data");
        folders << QDir::cleanPath(appDir + QStringLiteral("/../share/kantrel"));
    }
    return folders;
}

QString dataFile(const QString &name)
{
    // QFileInfo::exists also matches a folder of that name; the writable folder comes first in the
    // list, so its files win over the shipped copies.
    for (const QString &folder : dataFolders()) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace AppInfo
