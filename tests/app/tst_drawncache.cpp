// Images the program draws in code: the splash window shows the build's
// copy; bar images the build lacks are kept between starts and read back
// from the cache exactly as drawn; a damaged cache file is drawn again;
// another desktop font uses another file.
#include "app/widgets/drawncache.h"
#include "app/widgets/icons.h"
#include "app/widgets/splashpicture.h"
#include "app/widgets/splashscreen.h"

#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class tst_drawncache : public QObject
{
    Q_OBJECT
    QTemporaryDir m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        QVERIFY(DrawnCache::file(QStringLiteral("images")).startsWith(m_cache.path()));
    }

    // The splash shows the window the build drew, and draws nothing of its
    // own, nor keeps anything in the cache: painted again (uncovered, say),
    // it shows the same.
    void splashShowsTheBuildsWindow()
    {
        const QImage built = SplashPicture::built();
        QVERIFY(!built.isNull());
        SplashScreen splash;
        const QImage shown = splash.grab().toImage();
        QCOMPARE(shown.convertToFormat(built.format()), built);
        QCOMPARE(splash.grab().toImage(), shown);
        QVERIFY(QDir(m_cache.path()).isEmpty());
    }

    // Once shown, the splash keeps no copy of its pixels while the program
    // goes on starting; painted again (uncovered, say), it shows the same.
    void splashShownKeepsNoCopy()
    {
        SplashScreen splash;
        const QImage drawn = splash.grab().toImage();
        splash.showPainted();
        QVERIFY(splash.backingStore());
        QVERIFY(splash.backingStore()->size().width() * splash.backingStore()->size().height() <= 1);
        splash.repaint();
        QCOMPARE(splash.backingStore()->size(), splash.size());
        const QImage shown = splash.screen()->grabWindow(splash.winId()).toImage();
        QCOMPARE(shown.convertToFormat(drawn.format()), drawn);
    }

    // A bar image the build lacks (at twice the usual density), drawn once,
    // is kept for the next start as it was drawn.
    void barImagesAreKept()
    {
        const QImage drawn = Icons::icon(QStringLiteral("comment")).pixmap(32, 32).toImage();
        QVERIFY(!drawn.isNull());
        QCoreApplication::processEvents();
        const QHash<QString, QImage> kept = DrawnCache::read(DrawnCache::file(QStringLiteral("images")));
        QVERIFY(kept.contains(QStringLiteral("comment/32/1")));
        QCOMPARE(kept.value(QStringLiteral("comment/32/1")).convertToFormat(drawn.format()), drawn);
    }

    void damagedFilesReadAsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("another file") << QByteArray("not an image cache at all");
        QByteArray huge;
        QDataStream(&huge, QIODevice::WriteOnly) << quint32(0x4b44524e) << quint32(1) << quint32(99999)
                                                << QStringLiteral("a") << qint32(4000) << qint32(4000);
        QTest::addRow("an image cut short") << huge;
    }
    void damagedFilesReadAsNothing()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_cache.filePath(QStringLiteral("damaged.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QVERIFY(DrawnCache::read(path).isEmpty());
    }

    // A file belongs to one look: another font, another file, and the file
    // of the former look goes when the new one is written.
    void anotherFontAnotherFile()
    {
        const QFont before = QGuiApplication::font();
        const QString first = DrawnCache::file(QStringLiteral("test"));
        QVERIFY(DrawnCache::write(first, {{QStringLiteral("x"), QImage(2, 2, QImage::Format_ARGB32_Premultiplied)}}));
        QFont bigger = before;
        bigger.setPointSizeF(before.pointSizeF() + 3);
        QGuiApplication::setFont(bigger);
        const QString second = DrawnCache::file(QStringLiteral("test"));
        QGuiApplication::setFont(before);
        QVERIFY(first != second);
        // Files of other sets, and other files, stay.
        const QDir folder = QFileInfo(first).dir();
        const QStringList others = {QStringLiteral("splashes-0123.bin"), QStringLiteral("test-notes.txt"),
                                    QStringLiteral("tests-4567.bin"), QStringLiteral("test.bin")};
        for (const QString &name : others) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(DrawnCache::write(second, {}));
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));
        for (const QString &name : others)
            QVERIFY2(folder.exists(name), qPrintable(name));
    }
};

QTEST_MAIN(tst_drawncache)
#include "tst_drawncache.moc"
