// The toolbar's and player's images, drawn at both densities.
#include "app/widgets/icons.h"
#include "app/mainwindow/maintoolbar.h"

#include <QIcon>
#include <QImage>
#include <QtTest>

class tst_icons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
};

QTEST_MAIN(tst_icons)
#include "tst_icons.moc"
