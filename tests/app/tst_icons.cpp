// The toolbar's and player's images, drawn at both densities; the
// program's icon, as its scalable picture looks.
#include "app/widgets/icons.h"
#include "app/mainwindow/maintoolbar.h"

#include <QIcon>
#include <QImage>
#include <QtTest>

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
