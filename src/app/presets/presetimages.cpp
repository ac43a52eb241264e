/*
 * Draws the 64 built-in preset pictures and finds the picture a preset shows. Each built-in id
 * picks one of sixteen pictograms and one of four colour pairs. drawBuiltIn paints that pair on a
 * square filled with the mask colour, in a 16-unit grid scaled to the size asked. builtIn and
 * generic turn the 16 and 32 pixel drawings into icons whose mask-coloured pixels are transparent.
 * forPreset chooses between a built-in number, a picture file read through readPicture, and the
 * desktop icon of the command's resolved file, and gives a null icon when none of them applies.
 */
#include "app/presets/presetimages.h"

#include "core/presets/macroexpander.h"
#include "core/settings/settings.h"
#include "core/base/numbertext.h"
#include "core/system/files.h"

#include <QBitmap>
#include <QBuffer>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace {

// The sixteen pictograms, each drawn in a 16 x 16 grid.
enum Shape {
    // The order here is the pictogram number, which is the built-in index modulo 16, so reordering
    // changes which picture every stored id shows.
    Note, Wave, Speaker, Play, Gear, Page, Folder, Star,
    Circle, Square, Triangle, Diamond, Plus, Cross, Bolt, Bars,
};

// Four colour pairs, one for each block of sixteen ids, picked by the index divided by 16.
const QColor kInk[4] = {QColor(0, 0, 160), QColor(176, 0, 0), QColor(0, 120, 0), QColor(32, 32, 32)};
const QColor kFill[4] = {QColor(96, 160, 255), QColor(255, 128, 96), QColor(96, 208, 96), QColor(255, 224, 64)};

// Expects the painter already scaled so that one unit is one grid cell. Each shape sets whatever
// pen or brush it needs beyond this default.
void drawShape(QPainter &p, int shape, const QColor &ink, const QColor &fill)
{
    QPen pen(ink, 1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(fill);
    switch (shape) {
    case Note:
        // The note head and flag are filled with the ink colour, not the fill colour.
        p.setBrush(ink);
        p.drawEllipse(QRectF(3, 10, 5, 4));
        p.drawRect(QRectF(7, 2, 1, 10));
        p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(12, 5), QPointF(12, 7), QPointF(8, 4)}));
        break;
    case Wave: {
        QPainterPath path;
        path.moveTo(1, 8);
        // Traces one full sine period over 14 units, from y 8 at x 1 back to y 8 at x 15; at x 4
        // the point is about y 3.1.
        for (int x = 1; x <= 15; ++x)
            path.lineTo(x, 8 - 5 * std::sin((x - 1) * 3.14159265 / 7.0));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2.0));
        p.drawPath(path);
        break;
    }
    case Speaker:
        p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(5, 6), QPointF(9, 2), QPointF(9, 14), QPointF(5, 10),
                                 QPointF(2, 10)}));
        p.setBrush(Qt::NoBrush);
        // The arc angles are in sixteenths of a degree, so each arc spans 120 degrees from -60 and
        // opens towards the right.
        p.drawArc(QRectF(8, 4, 5, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 2, 7, 12), -60 * 16, 120 * 16);
        break;
    case Play:
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
        break;
    case Gear:
        // Eight 2 x 2 teeth at 45-degree steps around (7, 7), the top-left corner of a square
        // centred at (8, 8); for k 0 the tooth is at (12.5, 7).
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.14159265 / 4.0;
            p.drawRect(QRectF(7 + 5.5 * std::cos(a), 7 + 5.5 * std::sin(a), 2, 2));
        }
        p.drawEllipse(QRectF(3, 3, 10, 10));
        // This grey equals maskColor, so masked() turns the centre disc transparent and leaves a
        // hole in the icon.
        p.setBrush(QColor(192, 192, 192));
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case Page:
        p.drawPolygon(QPolygonF({QPointF(3, 1), QPointF(10, 1), QPointF(13, 4), QPointF(13, 15), QPointF(3, 15)}));
        p.drawLine(QPointF(5, 6), QPointF(11, 6));
        p.drawLine(QPointF(5, 9), QPointF(11, 9));
        p.drawLine(QPointF(5, 12), QPointF(11, 12));
        break;
    case Folder:
        p.drawPolygon(QPolygonF({QPointF(1, 4), QPointF(6, 4), QPointF(7, 5), QPointF(14, 5), QPointF(14, 13),
                                 QPointF(1, 13)}));
        p.drawLine(QPointF(1, 7), QPointF(14, 7));
        break;
    case Star: {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            // Even points lie on radius 7 and odd ones on radius 3, starting straight up, so k 0
            // gives the tip at (8, 1.5).
            const double r = (k % 2) ? 3.0 : 7.0;
            const double a = -3.14159265 / 2 + k * 3.14159265 / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case Circle:
        p.drawEllipse(QRectF(2, 2, 12, 12));
        break;
    case Square:
        p.drawRect(QRectF(2, 2, 12, 12));
        break;
    case Triangle:
        p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 14), QPointF(2, 14)}));
        break;
    case Diamond:
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 8), QPointF(8, 15), QPointF(1, 8)}));
        break;
    case Plus:
        p.drawPolygon(QPolygonF({QPointF(6, 2), QPointF(10, 2), QPointF(10, 6), QPointF(14, 6), QPointF(14, 10),
                                 QPointF(10, 10), QPointF(10, 14), QPointF(6, 14), QPointF(6, 10), QPointF(2, 10),
                                 QPointF(2, 6), QPointF(6, 6)}));
        break;
    case Cross:
        // The cross is two thick lines, so the fill colour is unused.
        p.setPen(QPen(ink, 3.0));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case Bolt:
        p.drawPolygon(QPolygonF({QPointF(9, 1), QPointF(3, 9), QPointF(7, 9), QPointF(5, 15), QPointF(13, 6),
                                 QPointF(9, 6), QPointF(11, 1)}));
        break;
    case Bars:
        p.drawRect(QRectF(2, 9, 3, 6));
        p.drawRect(QRectF(6, 4, 3, 11));
        p.drawRect(QRectF(10, 7, 3, 8));
        break;
    }
}

QPixmap masked(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // With MaskInColor, every pixel exactly equal to the mask colour becomes transparent.
    pixmap.setMask(pixmap.createMaskFromColor(PresetImages::maskColor(), Qt::MaskInColor));
    return pixmap;
}

QImage drawGeneric(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(PresetImages::maskColor());
    QPainter p(&image);
    // Uses the same 16-unit grid as the built-in images, so 32 pixels gives each unit two pixels.
    p.scale(size / 16.0, size / 16.0);
    // A small program window with a green "run" arrow.
    p.setPen(QPen(QColor(0, 0, 96), 1.0));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(1, 2, 13, 11));
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(QRectF(1, 2, 13, 3));
    p.setBrush(QColor(0, 160, 0));
    p.setPen(QPen(QColor(0, 96, 0), 1.0));
    p.drawPolygon(QPolygonF({QPointF(5, 7), QPointF(11, 10), QPointF(5, 13)}));
    p.end();
    return image;
}

} // namespace

QImage PresetImages::drawBuiltIn(int id, int size)
{
    // A size of zero or less would give an empty image, so it is refused along with an
    // out-of-range id.
    if (id < FirstId || id > LastId || size <= 0)
        return QImage();
    // Worked example: id 135 gives index 34, which is pictogram 2 (Speaker) in colour pair 2.
    const int index = id - FirstId;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(maskColor());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false); // no blends with the mask colour
    p.scale(size / 16.0, size / 16.0);
    drawShape(p, index % 16, kInk[index / 16], kFill[index / 16]);
    p.end();
    return image;
}

QIcon PresetImages::builtIn(int id)
{
    if (id < FirstId || id > LastId)
        return QIcon();
    QIcon icon;
    // Both sizes are added so that QIcon picks the one nearer to the size it is drawn at.
    icon.addPixmap(masked(drawBuiltIn(id, 16)));
    icon.addPixmap(masked(drawBuiltIn(id, 32)));
    return icon;
}

QIcon PresetImages::generic()
{
    QIcon icon;
    icon.addPixmap(masked(drawGeneric(16)));
    icon.addPixmap(masked(drawGeneric(32)));
    return icon;
}

QImage PresetImages::readPicture(const QString &path)
{
    QByteArray bytes;
    // Goes through the size and regular-file check that the header describes before any decoding;
    // an empty path reads nothing.
    if (path.isEmpty() || !Files::readRegularFile(path, bytes, nullptr, MaxPictureFile))
        return QImage();
    // The bytes are decoded from memory, so the file is opened only once, by the checked read.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name's ending tells the kind first, as for a file read by name;
    // the bytes tell it when the ending does not.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    return reader.read();
}

QIcon PresetImages::forPreset(const QString &imageValue, const QString &command, const ToolPaths &tools)
{
    bool numeric = false;
    const double number = NumberText::toNumber(imageValue, &numeric);
    // A numeric value always means a built-in id: "102" gives builtIn(102), "102.5" gives a null
    // icon, and "7" gives a null icon because it is out of range.
    if (numeric) {
        if (number != std::floor(number))
            return QIcon();
        return builtIn(static_cast<int>(number));
    }
    if (!imageValue.isEmpty()) {
        QImage image = readPicture(imageValue);
        if (image.isNull() || image.width() == 0)
            return QIcon(); // a file of its own that fails shows the generic picture
        QIcon icon;
        // Scaling ignores the aspect ratio, so a 64 x 32 picture is stretched into 16 x 16.
        icon.addPixmap(QPixmap::fromImage(image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        icon.addPixmap(QPixmap::fromImage(image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        return icon;
    }
    // Reached only when Image is empty. A path that does not exist gives a null icon, so the
    // caller shows the generic picture.
    const QString path = MacroExpander::resolveCommandMacro(command, tools);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QIcon();
    QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}
