#include "app/widgets/portablepixmap.h"

#include "app/widgets/resourcepages.h"

#include <QResource>

namespace PortablePixmap {

namespace {

constexpr int kLargest = 65535;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the header fields one at a time from data, after the two-letter
// magic number; comments (from '#' to the end of the line) count as space.
class Header
{
public:
    explicit Header(const QByteArray &data) : m_data(data) {}

    // The next field: the characters up to the next space.
    QByteArray word()
    {
        skipSpace();
        const qsizetype start = m_at;
        while (m_at < m_data.size() && !isSpace(m_data.at(m_at)) && m_data.at(m_at) != '#')
            ++m_at;
        return m_data.mid(start, m_at - start);
    }

    // The next field as a number from 0 to kLargest, else -1.
    int number()
    {
        const QByteArray text = word();
        if (text.isEmpty() || text.size() > 5)
            return -1;
        int value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value <= kLargest ? value : -1;
    }

    // Past the one space character that ends the header: where the pixels
    // begin, or -1 when the data ends first.
    qsizetype pixels()
    {
        if (m_at >= m_data.size() || !isSpace(m_data.at(m_at)))
            return -1;
        return m_at + 1;
    }

private:
    void skipSpace()
    {
        while (m_at < m_data.size()) {
            const char c = m_data.at(m_at);
            if (c == '#') {
                while (m_at < m_data.size() && m_data.at(m_at) != '\n')
                    ++m_at;
            } else if (isSpace(c)) {
                ++m_at;
            } else {
                break;
            }
        }
    }

    const QByteArray &m_data;
    qsizetype m_at = 2;
};

// The pixels past at, depth bytes each, into an image of the format given.
QImage pixelsOf(const QByteArray &data, qsizetype at, int width, int height, int depth, QImage::Format format)
{
    if (at < 0 || width <= 0 || height <= 0)
        return QImage();
    const qsizetype rowBytes = qsizetype(width) * depth;
    if (data.size() - at < rowBytes * height)
        return QImage();
    QImage image(width, height, format);
    if (image.isNull())
        return QImage();
    const auto *from = reinterpret_cast<const uchar *>(data.constData() + at);
    for (int y = 0; y < height; ++y) {
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, from += depth)
            to[x] = qRgba(from[0], from[1], from[2], depth == 4 ? from[3] : 255);
    }
    return image;
}

QImage readRgb(const QByteArray &data)
{
    Header header(data);
    const int width = header.number();
    const int height = header.number();
    const int greatest = header.number();
    if (greatest != 255)
        return QImage();
    return pixelsOf(data, header.pixels(), width, height, 3, QImage::Format_RGB32);
}

QImage readArbitrary(const QByteArray &data)
{
    Header header(data);
    int width = -1, height = -1, depth = -1, greatest = -1;
    QByteArray type;
    for (;;) {
        const QByteArray field = header.word();
        if (field == "ENDHDR")
            break;
        if (field == "WIDTH")
            width = header.number();
        else if (field == "HEIGHT")
            height = header.number();
        else if (field == "DEPTH")
            depth = header.number();
        else if (field == "MAXVAL")
            greatest = header.number();
        else if (field == "TUPLTYPE")
            type = header.word();
        else
            return QImage(); // an unknown field, or the data ended
    }
    if (type != "RGB_ALPHA" || depth != 4 || greatest != 255)
        return QImage();
    return pixelsOf(data, header.pixels(), width, height, 4, QImage::Format_ARGB32);
}

} // namespace

QImage read(const QByteArray &data)
{
    if (data.startsWith("P6"))
        return readRgb(data);
    if (data.startsWith("P7"))
        return readArbitrary(data);
    return QImage();
}

QImage fromResource(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return QImage();
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return read(resource.uncompressedData());
    QImage image =
        read(QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    // The image has its own copy of the pixels.
    ResourcePages::release(resource);
    return image;
}

} // namespace PortablePixmap
