// Images the program draws in code, kept between starts: the splash window
// and the bars' images read back from the cache look exactly as drawn; a
// damaged cache file is drawn again; another desktop font uses another file.
#include "app/widgets/drawncache.h"
#include "app/widgets/icons.h"
#include "app/widgets/splashscreen.h"

#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The file's node: a file written again (beside, then renamed over) has
// another.
ino_t fileNode(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

class tst_drawncache : public QObject
{
    Q_OBJECT
    QTemporaryDir m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        QVERIFY(DrawnCache::file(QStringLiteral("splash")).startsWith(m_cache.path()));
    }

    // The second splash comes from the cache and looks as the first, drawn,
    // one; a damaged file is drawn again and replaced.
    void splashFromTheCacheLooksAsDrawn()
    {
        const QString path = DrawnCache::file(QStringLiteral("splash"));
        QFile::remove(path);
        QImage drawn;
        {
            SplashScreen first;
            drawn = first.grab().toImage();
            // Painted again, now from what it kept.
            QCOMPARE(first.grab().toImage(), drawn);
        }
        const ino_t written = fileNode(path);
        QVERIFY(written != 0);
        {
            SplashScreen second;
            QCOMPARE(second.grab().toImage(), drawn);
            // Painted again (uncovered, say): the picture is not held
            // between paintings, and comes back from the cache the same.
            QCOMPARE(second.grab().toImage(), drawn);
        }
        // Read, not drawn and written again.
        QCOMPARE(fileNode(path), written);
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        damaged.resize(damaged.size() / 2);
        damaged.close();
        {
            SplashScreen third;
            QCOMPARE(third.grab().toImage(), drawn);
        }
        QVERIFY(fileNode(path) != written);
        QCOMPARE(DrawnCache::read(path).size(), 1);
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

    // A bar image drawn once is kept for the next start, as it was drawn.
    void barImagesAreKept()
    {
        const QImage drawn = Icons::icon(QStringLiteral("comment")).pixmap(16, 16).toImage();
        QVERIFY(!drawn.isNull());
        QCoreApplication::processEvents();
        const QHash<QString, QImage> kept = DrawnCache::read(DrawnCache::file(QStringLiteral("images")));
        QVERIFY(kept.contains(QStringLiteral("comment/16/1")));
        QCOMPARE(kept.value(QStringLiteral("comment/16/1")).convertToFormat(drawn.format()), drawn);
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
        QVERIFY(DrawnCache::mapped(path, QStringLiteral("a")).isNull());
    }

    // One image taken from a file with several, its pixels left in the file
    // where they are placed on a word's boundary and copied where not: the
    // same pixels either way, also once the file is gone or replaced.
    void oneImageTakenFromAFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addRow("the first") << QStringLiteral("window/1") << true;
        QTest::addRow("after others") << QStringLiteral("window/2") << true;
        QTest::addRow("after a name of odd length") << QStringLiteral("z") << true;
        QTest::addRow("one the file lacks") << QStringLiteral("window/3") << false;
    }
    void oneImageTakenFromAFile()
    {
        QFETCH(QString, key);
        QFETCH(bool, found);
        const auto pattern = [](int seed) {
            QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(seed * 40 + x, y * 30, seed));
            return image;
        };
        // Written in the order of the hash, which the key of odd length
        // leaves unaligned for whatever follows it.
        const QHash<QString, QImage> images = {{QStringLiteral("window/1"), pattern(1)},
                                               {QStringLiteral("window/2"), pattern(2)},
                                               {QStringLiteral("ab"), pattern(3)},
                                               {QStringLiteral("z"), pattern(4)}};
        const QString path = m_cache.filePath(QStringLiteral("several.bin"));
        QVERIFY(DrawnCache::write(path, images));
        QImage image = DrawnCache::mapped(path, key);
        QCOMPARE(image.isNull(), !found);
        if (!found)
            return;
        QCOMPARE(image, images.value(key));
        // Written again, then gone: the image taken stays as it was.
        QVERIFY(DrawnCache::write(path, {{key, pattern(9)}}));
        QVERIFY(QFile::remove(path));
        QCOMPARE(image, images.value(key));
        // Cut short inside its pixels: nothing.
        QVERIFY(DrawnCache::write(path, {{key, images.value(key)}}));
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::ReadWrite));
        QVERIFY(cut.resize(cut.size() - 1));
        cut.close();
        QVERIFY(DrawnCache::mapped(path, key).isNull());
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
