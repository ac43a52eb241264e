#include "app/widgets/drawncache.h"

#include "core/system/appinfo.h"
#include "core/system/files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>

namespace {
constexpr quint32 kMagic = 0x4b44524e; // "KDRN"
constexpr quint32 kFormatVersion = 1;
} // namespace

namespace DrawnCache {

QString file(const QString &what)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty())
        return QString();
    // This build of the program (its file's time and size) and the look it
    // draws with.
    QString look = what + QLatin1Char('|') + QString::fromLatin1(qVersion()) + QLatin1Char('|')
                   + QString::number(AppInfo::major()) + QLatin1Char('.') + QString::number(AppInfo::minor())
                   + QLatin1Char('.') + QString::number(AppInfo::revision()) + QLatin1Char('|')
                   + QGuiApplication::font().toString();
    if (QCoreApplication::instance()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        look += QLatin1Char('|') + QString::number(program.size()) + QLatin1Char('|')
                + QString::number(program.lastModified().toMSecsSinceEpoch());
    }
    const QByteArray hash = QCryptographicHash::hash(look.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/kantrel/") + what + QLatin1Char('-') + QString::fromLatin1(hash)
           + QStringLiteral(".bin");
}

namespace {
// Reads a file's head; false when it is not a cache file of this format.
bool readHead(QDataStream &in, quint32 &count)
{
    quint32 magic = 0, version = 0;
    in >> magic >> version >> count;
    return magic == kMagic && version == kFormatVersion && count <= 100000;
}

// Reads an image's key and size; false when they are damaged.
bool readEntry(QDataStream &in, QString &key, qint32 &width, qint32 &height)
{
    in >> key >> width >> height;
    return in.status() == QDataStream::Ok && width > 0 && height > 0 && width <= 4096 && height <= 4096;
}
} // namespace

QHash<QString, QImage> read(const QString &path)
{
    QHash<QString, QImage> images;
    if (path.isEmpty())
        return images;
    // Only a regular file of a cache's size is read, never waited on.
    QFile f;
    qint64 size = 0;
    if (!Files::openRegularFile(path, f, nullptr, &size) || size > Files::DefaultReadLimit)
        return images;
    QDataStream in(&f);
    quint32 count = 0;
    if (!readHead(in, count))
        return images;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        qint32 width = 0, height = 0;
        if (!readEntry(in, key, width, height))
            return {};
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y) {
            const int bytes = 4 * width;
            if (in.readRawData(reinterpret_cast<char *>(image.scanLine(y)), bytes) != bytes)
                return {};
        }
        images.insert(key, std::move(image));
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return {};
    return images;
}

bool write(const QString &path, const QHash<QString, QImage> &images)
{
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    QDir folder(target.path());
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    // Written beside the file and renamed over it: readers see the old file
    // or the new one, never a part. A cache need not reach the disk at once.
    const QString part = path + QStringLiteral(".part") + QString::number(QCoreApplication::applicationPid());
    {
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QDataStream out(&f);
        out << kMagic << kFormatVersion << quint32(images.size());
        for (auto it = images.cbegin(); it != images.cend(); ++it) {
            const QImage image = it.value().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            out << it.key() << qint32(image.width()) << qint32(image.height());
            for (int y = 0; y < image.height(); ++y)
                out.writeRawData(reinterpret_cast<const char *>(image.constScanLine(y)), 4 * image.width());
        }
        if (out.status() != QDataStream::Ok || !f.flush()) {
            f.remove();
            return false;
        }
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    // The files of other builds or looks are of no more use.
    // Matched by hand: a name filter would load and compile a regular
    // expression engine at a first start for this alone.
    const QString prefix = target.fileName().section(QLatin1Char('-'), 0, 0) + QLatin1Char('-');
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString &name : names) {
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".bin")) && name != target.fileName())
            folder.remove(name);
    }
    return true;
}

} // namespace DrawnCache
