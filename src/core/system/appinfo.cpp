#include "core/system/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppInfo {

QString Title() { return QStringLiteral("Kantrel"); }
int Major() { return KANTREL_VERSION_MAJOR; }
int Minor() { return KANTREL_VERSION_MINOR; }
int Revision() { return KANTREL_VERSION_PATCH; }

QString LegalCopyright()
{
    return QStringLiteral("Copyright \u00A9 the Kantrel developers. GPL-3.0-or-later.");
}

QString WebPageAddress() { return QStringLiteral("https://kantrel.example.org/"); }
QString FeedbackAddress() { return QStringLiteral("feedback@kantrel.example.org"); }

QString WritableDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kantrel");
}

QStringList DataFolders()
{
    QStringList folders{WritableDataFolder()};
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty()) {
        folders << appDir + QStringLiteral("/data");
        folders << QDir::cleanPath(appDir + QStringLiteral("/../share/kantrel"));
    }
    return folders;
}

QString DataFile(const QString &name)
{
    for (const QString &folder : DataFolders()) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace AppInfo
