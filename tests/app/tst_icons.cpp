// The toolbar's and player's images, drawn at both densities; the
// program's icon, as its scalable picture looks.
#include "app/widgets/drawncache.h"
#include "app/widgets/icons.h"
#include "app/mainwindow/maintoolbar.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <functional>

// Outside any namespace, as the resource macro needs.
static void initResources()
{
    Q_INIT_RESOURCE(kantrel);
}

class tst_icons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { initResources(); }

    // The images the build drew are those the program draws, under the keys
    // it finds them by: every image at 16 pixels and the dimmed save image.
    void builtImagesLookAsDrawn()
    {
        const QHash<QString, QImage> built = DrawnCache::read(QStringLiteral(":/built/images.bin"));
        const QHash<QString, QImage> drawn = Icons::drawForBuild();
        QCOMPARE(built.size(), drawn.size());
        QVERIFY(built.contains(QStringLiteral("open/16/1")));
        QVERIFY(built.contains(QStringLiteral("save/16/0.4")));
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it)
            QVERIFY2(built.value(it.key()) == it.value().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     qPrintable(it.key()));
        // And the program shows them.
        QCOMPARE(Icons::icon(QStringLiteral("open")).pixmap(QSize(16, 16), 1.0).toImage(),
                 built.value(QStringLiteral("open/16/1")));
        QCOMPARE(Icons::dimmed(QStringLiteral("save")).pixmap(QSize(16, 16), 1.0).toImage(),
                 built.value(QStringLiteral("save/16/0.4")));
    }

    void imagesAtBothDensities()
    {
        for (const QString &key : MainToolbar::keys() + QStringList{QStringLiteral("play"), QStringLiteral("pause"),
                                                                    QStringLiteral("stop"), QStringLiteral("loop")}) {
            const QIcon icon = Icons::icon(key);
            QVERIFY2(!icon.isNull(), qPrintable(key));
            const QList<QSize> sizes = icon.availableSizes();
            QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), qPrintable(key));
            // Something is drawn.
            const QImage image = icon.pixmap(QSize(32, 32)).toImage();
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            QVERIFY2(opaque > 40, qPrintable(key));
        }
    }

    // The letters of the images (as the images place them), at both
    // densities and dimmed: the same pixels as the text drawn with a bold
    // font of that size, overflowing letters clipped as that text is, and a
    // letter the bold face lacks drawn from the font that has it.
    void lettersAsDrawnText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<int>("px");
        const struct {
            const char *name;
            QString text;
            QRectF rect;
            int pixelSize;
        } letters[] = {
            {"comment", QStringLiteral(";"), QRectF(3, 2, 10, 13), 12},
            {"csd (wider than its place)", QStringLiteral("<>"), QRectF(3, 3, 10, 11), 8},
            {"notfound", QStringLiteral("?"), QRectF(3, 3, 10, 11), 9},
            {"macro", QStringLiteral("#"), QRectF(1.5, 1.5, 13, 13), 11},
            {"macrocall", QStringLiteral("$"), QRectF(1.5, 1.5, 13, 13), 10},
            {"font size, large", QStringLiteral("A"), QRectF(0, 0, 11, 16), 13},
            {"font size, small", QStringLiteral("a"), QRectF(9, 5, 7, 11), 8},
            {"code (taller than its place)", QStringLiteral("{}"), QRectF(1.5, 6, 13, 8.5), 9},
            {"rename (wider than its place)", QStringLiteral("ab"), QRectF(1.5, 4.5, 9, 7), 7},
            {"a letter the face lacks", QStringLiteral("\U0001D400"), QRectF(1.5, 1.5, 13, 13), 11},
        };
        for (const auto &l : letters) {
            for (int px : {16, 32})
                QTest::addRow("%s, %d px", l.name, px) << l.text << l.rect << l.pixelSize << 1.0 << px;
        }
        QTest::addRow("csd, dimmed") << QStringLiteral("<>") << QRectF(3, 3, 10, 11) << 8 << 0.4 << 16;
    }
    void lettersAsDrawnText()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, rect);
        QFETCH(int, pixelSize);
        QFETCH(qreal, opacity);
        QFETCH(int, px);
        const QColor color(0x2f, 0x6f, 0xb8);
        // As the images are drawn: on the 16-unit grid, scaled to px.
        const auto drawn = [&](const std::function<void(QPainter &)> &paint) {
            QPixmap pm(px, px);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setOpacity(opacity);
            p.scale(px / 16.0, px / 16.0);
            paint(p);
            p.end();
            return pm.toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage expected = drawn([&](QPainter &p) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(pixelSize);
            font.setBold(true);
            p.setFont(font);
            p.setPen(color);
            p.drawText(rect, Qt::AlignCenter, text);
        });
        const QImage letters = drawn([&](QPainter &p) { Icons::drawLetters(p, rect, text, pixelSize, color); });
        // Something is drawn.
        bool inked = false;
        for (int y = 0; y < expected.height() && !inked; ++y)
            for (int x = 0; x < expected.width() && !inked; ++x)
                inked = qAlpha(expected.pixel(x, y)) > 0;
        QVERIFY(inked);
        QCOMPARE(letters, expected);
    }

    // Every size a window manager takes (16 to 128 pixels), one between
    // them (the About box's) and the dimmed look: the same pixels as the
    // SVG gives, so a change to the picture that leaves the kept sizes
    // behind is caught.
    void programIconAsScalable_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("mode");
        for (int px : {16, 32, 48, 64, 128}) {
            QTest::addRow("%d px", px) << px << int(QIcon::Normal);
            QTest::addRow("%d px dimmed", px) << px << int(QIcon::Disabled);
        }
    }
    void programIconAsScalable()
    {
        QFETCH(int, px);
        QFETCH(int, mode);
        const QIcon scalable(QStringLiteral(":/images/kantrel.svg"));
        QVERIFY(!scalable.isNull());
        const QIcon icon = Icons::programIcon();
        const QSize size(px, px);
        const auto image = [&](const QIcon &from) {
            return from.pixmap(size, 1.0, QIcon::Mode(mode)).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage expected = image(scalable);
        QCOMPARE(expected.size(), size);
        QCOMPARE(image(icon), expected);
        QCOMPARE(icon.actualSize(size), scalable.actualSize(size));
        // Which sizes a window's title bar is given follows from these.
        QCOMPARE(icon.availableSizes(), scalable.availableSizes());
    }
};

QTEST_MAIN(tst_icons)
#include "tst_icons.moc"
