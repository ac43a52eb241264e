#include "app/widgets/splashpicture.h"

#include "app/widgets/portablepixmap.h"
#include "app/widgets/resourcepages.h"
#include "core/system/appinfo.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QResource>

#include <cstring>
#include <memory>

namespace SplashPicture {

namespace {
constexpr int kPictureWidth = 420;
constexpr int kPictureHeight = 220;
// Below the picture: the three lines of text.
constexpr int kTextBand = 48;
} // namespace

QSize windowSize()
{
    return QSize(kPictureWidth, kPictureHeight + kTextBand);
}

QStringList lines()
{
    return {QStringLiteral("Version %1.%2.%3").arg(AppInfo::major()).arg(AppInfo::minor()).arg(AppInfo::revision()),
            AppInfo::legalCopyright(), AppInfo::webPageAddress()};
}

QImage picture()
{
    // Read where it lies in the program, without an image reader.
    return PortablePixmap::fromResource(QStringLiteral(":/images/splash.ppm"));
}

QImage draw(qreal ratio)
{
    const QSize size = windowSize();
    QImage image(size * ratio, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x1d, 0x2e, 0x4a));
    QPainter p(&image);
    p.setPen(QColor(0x0e, 0x17, 0x26));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.drawImage(0, 0, picture());
    QFont small = QGuiApplication::font();
    small.setPointSize(8);
    p.setFont(small);
    p.setPen(QColor(0xe8, 0xee, 0xf7));
    // Each line's bottom, up from the window's.
    const int bottoms[] = {64, 40, 16};
    const QStringList texts = lines();
    for (int i = 0; i < texts.size(); ++i)
        p.drawText(QRect(0, 0, size.width() - 16, size.height() - bottoms[i]), Qt::AlignRight | Qt::AlignBottom,
                   texts.at(i));
    return image;
}

QByteArray builtForm(const QImage &window)
{
    const QImage pixels = window.convertToFormat(QImage::Format_RGB32);
    QByteArray data;
    for (int y = 0; y < pixels.height(); ++y)
        data.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), qsizetype(pixels.width()) * 4);
    return data;
}

QImage built()
{
    // The pixels as the window shows them, read in place where they lie on
    // a word's boundary (as they do where the compiler aligns the program's
    // resources), else copied; either way, the pages they lie in are let go
    // once the image no longer needs them.
    const QSize size = windowSize();
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    auto resource = std::make_unique<QResource>(QStringLiteral(":/built/splash.rgb32"));
    if (!resource->isValid() || resource->compressionAlgorithm() != QResource::NoCompression || !resource->data()
        || resource->size() != bytes)
        return QImage();
    if (reinterpret_cast<quintptr>(resource->data()) % 4 != 0) {
        QImage copy(size, QImage::Format_RGB32);
        if (copy.isNull() || copy.sizeInBytes() != bytes)
            return QImage();
        std::memcpy(copy.bits(), resource->data(), size_t(bytes));
        ResourcePages::release(*resource);
        return copy;
    }
    const uchar *pixels = resource->data();
    QImage image(
        pixels, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32,
        [](void *info) {
            std::unique_ptr<QResource> gone(static_cast<QResource *>(info));
            ResourcePages::release(*gone);
        },
        resource.get());
    if (!image.isNull())
        resource.release(); // the image lets it go
    return image;
}

} // namespace SplashPicture
