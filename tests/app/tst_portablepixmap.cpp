// The pictures the program carries as plain pixels (the splash picture, the
// program icon's kept sizes) and the reading of that form.
#include "app/widgets/icons.h"
#include "app/widgets/portablepixmap.h"
#include "app/widgets/splashpicture.h"

#include <QFile>
#include <QIcon>
#include <QResource>
#include <QtTest>
#include <QtEndian>

#include <unistd.h>

// Outside any namespace, as the resource macro needs.
static void initResources()
{
    Q_INIT_RESOURCE(kantrel);
}

namespace {
// How many of the whole pages the resource's bytes fill are in the
// program's memory.
int presentPages(const QResource &resource)
{
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<quintptr>(resource.data());
    const quintptr from = (begin + page - 1) / page;
    const quintptr to = (begin + quintptr(resource.size())) / page;
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (to <= from || !pagemap.open(QIODevice::ReadOnly) || !pagemap.seek(qint64(from) * 8))
        return -1;
    const QByteArray entries = pagemap.read(qint64(to - from) * 8);
    if (entries.size() != qsizetype(to - from) * 8)
        return -1;
    int present = 0;
    for (qsizetype i = 0; i < entries.size(); i += 8)
        present += int((qFromLittleEndian<quint64>(entries.constData() + i) >> 63) & 1);
    return present;
}
} // namespace

class tst_portablepixmap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initResources(); }

    // Every window's creation gives the window system the program icon's
    // kept sizes: they come without the toolkit's image readers, whose search
    // loads every image plugin on the system.
    void programIconTakesNoImagePlugin()
    {
        const QIcon icon = Icons::programIcon();
        for (int px : {16, 32, 64, 128})
            QCOMPARE(icon.pixmap(QSize(px, px), 1.0).size(), QSize(px, px));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        QVERIFY2(!loaded.contains("/imageformats/"), "an image plugin was loaded");
    }

    // Each picture is stored unpacked, to be read in place, and reads whole.
    void programPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addRow("splash") << QStringLiteral(":/images/splash.ppm") << QSize(420, 220);
        for (int px : {16, 32, 64, 128})
            QTest::addRow("icon, %d px", px) << QStringLiteral(":/images/kantrel-%1.pam").arg(px) << QSize(px, px);
    }
    void programPictures()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);
        QCOMPARE(PortablePixmap::fromResource(path).size(), size);
    }

    // A picture read from the program's file leaves none of the whole pages
    // it lies in in the program's memory, and reads the same again.
    void readPicturesLetTheirPagesGo()
    {
        const QString path = QStringLiteral(":/images/kantrel-128.pam");
        const QResource resource(path);
        QVERIFY(resource.isValid());
        const QByteArray bytes(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
        const QImage first = PortablePixmap::fromResource(path);
        QVERIFY(!first.isNull());
        QCOMPARE(presentPages(resource), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())), bytes);
        QCOMPARE(PortablePixmap::fromResource(path), first);
    }

    // The splash window the build drew is shown from where it lies in the
    // program, and its pages let go once the image has gone; it looks as
    // the program draws it (a stale or damaged copy would show another
    // version or a broken picture).
    void builtSplash()
    {
        const QResource resource(QStringLiteral(":/built/splash.rgb32"));
        QVERIFY(resource.isValid());
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        {
            const QImage built = SplashPicture::built();
            QCOMPARE(built.size(), SplashPicture::windowSize());
            QCOMPARE(built, SplashPicture::draw(1.0));
            // Shown where it lies, not copied.
            QCOMPARE(built.constBits(), resource.data());
        }
        QCOMPARE(presentPages(resource), 0);
        QCOMPARE(SplashPicture::builtForm(SplashPicture::built()),
                 QByteArray(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    }

    // The splash picture: its colours where the gradient begins and ends.
    void splashPicture()
    {
        const QImage picture = SplashPicture::picture();
        QCOMPARE(picture.size(), QSize(420, 220));
        QCOMPARE(picture.pixelColor(0, 0), QColor(0x1d, 0x2e, 0x4a));
        const QColor end = picture.pixelColor(419, 219);
        QVERIFY2(qAbs(end.red() - 0x2f) <= 2 && qAbs(end.green() - 0x5d) <= 2 && qAbs(end.blue() - 0x8a) <= 2,
                 qPrintable(end.name()));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        const QByteArray rgb("\x10\x20\x30\xf0\xe0\xd0", 6);
        const QByteArray rgba("\x10\x20\x30\x80\xf0\xe0\xd0\xff", 8);
        const QByteArray arbitrary("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
        QTest::addRow("colour") << QByteArray("P6\n2 1\n255\n") + rgb << QSize(2, 1) << false;
        QTest::addRow("colour, comments and other space")
            << QByteArray("P6 # made by hand\r\n2\t1 # two by one\n255 ") + rgb << QSize(2, 1) << false;
        QTest::addRow("colour, more bytes than pixels") << QByteArray("P6\n2 1\n255\n") + rgb + "xyz" << QSize(2, 1)
                                                        << false;
        QTest::addRow("colour, pixels cut short") << QByteArray("P6\n2 1\n255\n") + rgb.left(5) << QSize() << false;
        QTest::addRow("colour, no pixels") << QByteArray("P6\n2 1\n255") << QSize() << false;
        QTest::addRow("colour as text") << QByteArray("P3\n2 1\n255\n16 32 48 240 224 208\n") << QSize() << false;
        QTest::addRow("sixteen bits a channel") << QByteArray("P6\n2 1\n65535\n") + rgb + rgb << QSize() << false;
        QTest::addRow("no height") << QByteArray("P6\n2 \n") << QSize() << false;
        QTest::addRow("zero width") << QByteArray("P6\n0 1\n255\n") << QSize() << false;
        QTest::addRow("a size past the data") << QByteArray("P6\n65535 65535\n255\n") + rgb << QSize() << false;
        QTest::addRow("a number too long") << QByteArray("P6\n99999999999999999999 1\n255\n") + rgb << QSize()
                                           << false;
        QTest::addRow("with alpha") << arbitrary + rgba << QSize(2, 1) << true;
        QTest::addRow("with alpha, fields in another order")
            << QByteArray("P7\nTUPLTYPE RGB_ALPHA\nMAXVAL 255\nDEPTH 4\nHEIGHT 1\nWIDTH 2\nENDHDR\n") + rgba
            << QSize(2, 1) << true;
        QTest::addRow("with alpha, pixels cut short") << arbitrary + rgba.left(7) << QSize() << true;
        QTest::addRow("with alpha, no end of the header")
            << QByteArray("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n") << QSize() << true;
        QTest::addRow("grey")
            << QByteArray("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\x10\x20")
            << QSize() << true;
        QTest::addRow("an unknown field") << QByteArray("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE "
                                                        "RGB_ALPHA\nCOLOURS 3\nENDHDR\n") + rgba
                                          << QSize() << true;
        QTest::addRow("empty") << QByteArray() << QSize() << false;
    }
    void read()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        const QImage image = PortablePixmap::read(data);
        if (!size.isValid()) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixelColor(0, 0), QColor(0x10, 0x20, 0x30, alpha ? 0x80 : 0xff));
        QCOMPARE(image.pixelColor(1, 0), QColor(0xf0, 0xe0, 0xd0));
    }
};

QTEST_MAIN(tst_portablepixmap)
#include "tst_portablepixmap.moc"
