// The splash picture, kept with the program as plain pixels, and the reading
// of that form.
#include "app/widgets/splashscreen.h"

#include <QResource>
#include <QtTest>

// Outside any namespace, as the resource macro needs.
static void initResources()
{
    // Registers the resources compiled under the name kantrel, so :/images/splash.ppm can be found
    // from this test.
    Q_INIT_RESOURCE(kantrel);
}

class tst_splashscreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initResources(); }

    // The picture the program carries reads whole: its size, and its colours
    // where the gradient begins and ends. It is stored unpacked, to be read
    // in place.
    void pictureReads()
    {
        QCOMPARE(QResource(QStringLiteral(":/images/splash.ppm")).compressionAlgorithm(),
                 QResource::NoCompression);
        const QImage picture = SplashScreen::picture();
        QCOMPARE(picture.size(), QSize(420, 220));
        QCOMPARE(picture.pixelColor(0, 0), QColor(0x1d, 0x2e, 0x4a));
        const QColor end = picture.pixelColor(419, 219);
        // The far corner may differ by up to 2 in each channel from the gradient's end colour; the
        // origin must match exactly.
        QVERIFY2(qAbs(end.red() - 0x2f) <= 2 && qAbs(end.green() - 0x5d) <= 2 && qAbs(end.blue() - 0x8a) <= 2,
                 qPrintable(end.name()));
    }

    void portablePixmap_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        // Two RGB pixels, three bytes each; every row that should read gives these six bytes, and
        // both pixels are checked.
        const QByteArray pixels("\x10\x20\x30\xf0\xe0\xd0", 6);
        QTest::addRow("plain") << QByteArray("P6\n2 1\n255\n") + pixels << QSize(2, 1);
        QTest::addRow("comments and other white space")
            << QByteArray("P6 # made by hand\r\n2\t1 # two by one\n255 ") + pixels << QSize(2, 1);
        QTest::addRow("more bytes than pixels") << QByteArray("P6\n2 1\n255\n") + pixels + "xyz" << QSize(2, 1);
        // Five bytes for two pixels that need six: the image must be refused, not filled short.
        QTest::addRow("pixels cut short") << QByteArray("P6\n2 1\n255\n") + pixels.left(5) << QSize();
        QTest::addRow("no pixels") << QByteArray("P6\n2 1\n255") << QSize();
        QTest::addRow("text form") << QByteArray("P3\n2 1\n255\n16 32 48 240 224 208\n") << QSize();
        // A maximum of 65535 means two bytes a channel; it is refused even though twelve bytes
        // follow.
        QTest::addRow("sixteen bits a channel") << QByteArray("P6\n2 1\n65535\n") + pixels + pixels << QSize();
        QTest::addRow("no height") << QByteArray("P6\n2 \n") << QSize();
        QTest::addRow("zero width") << QByteArray("P6\n0 1\n255\n") << QSize();
        // 65535 by 65535 pixels would need far more than the six bytes given.
        QTest::addRow("a size past the data") << QByteArray("P6\n65535 65535\n255\n") + pixels << QSize();
        QTest::addRow("a number too long") << QByteArray("P6\n99999999999999999999 1\n255\n") + pixels << QSize();
        QTest::addRow("empty") << QByteArray() << QSize();
    }
    void portablePixmap()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const QImage image = SplashScreen::readPortablePixmap(data);
        // An invalid size marks a row whose data must give a null image.
        if (!size.isValid()) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixelColor(0, 0), QColor(0x10, 0x20, 0x30));
        QCOMPARE(image.pixelColor(1, 0), QColor(0xf0, 0xe0, 0xd0));
    }
};

QTEST_MAIN(tst_splashscreen)
#include "tst_splashscreen.moc"
