/*
 * Tests how SoundFileSearch finds a document's sound file and lists the places it tries. Each test
 * makes a fresh temporary folder, stores its path in m_root, creates the listed files under it,
 * and builds SFDIR and SSDIR from the data row. The search result is then compared as a path under
 * m_root. m_root must be set before makeFiles or environment are called, because both build paths
 * from it.
 */
#include "core/sound/soundfilesearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The search for a document's own sound file, in a temporary tree: "doc/"
// holds the document, "sf/" and "ss/" stand for SFDIR and SSDIR.
class tst_soundfilesearch : public QObject
{
    Q_OBJECT
private:
    // Holds the path of the current test's QTemporaryDir. That folder is removed when the test
    // returns, so the value is only good within one test.
    QString m_root;

    // Creates each relative name under m_root, making parent folders first. A name ending in '/'
    // becomes a folder, so a folder can share a sound's name, as in "doc/x.wav/".
    void makeFiles(const QStringList &names)
    {
        for (const QString &name : names) {
            const QString path = m_root + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).path());
            if (name.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path);
                continue;
            }
            // Only the file's existence matters to the search, so opening it for writing, which
            // leaves it empty, is enough.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    // Starts from an empty QProcessEnvironment, so any SFDIR or SSDIR set where the tests run
    // never reaches the search. "unset" leaves the variable out, "-" sets it to an empty value,
    // and any other value names a folder under m_root.
    QProcessEnvironment environment(const QString &sfdir, const QString &ssdir) const
    {
        QProcessEnvironment env;
        auto folder = [this](const QString &v) { return v == QLatin1String("-") ? QString() : m_root + '/' + v; };
        if (sfdir != QLatin1String("unset"))
            env.insert(QStringLiteral("SFDIR"), folder(sfdir));
        if (ssdir != QLatin1String("unset"))
            env.insert(QStringLiteral("SSDIR"), folder(ssdir));
        return env;
    }

private slots:
    void finds_data()
    {
        QTest::addColumn<QString>("document");  // relative; "" for an untitled document
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("sfdir");     // "unset", "-" for empty, or a folder
        QTest::addColumn<QString>("ssdir");
        QTest::addColumn<QString>("found");     // relative; "" for none

        QTest::addRow("beside the document") << "doc/x.csd" << QStringList{"doc/x.csd", "doc/x.wav"} << "sf"
                                             << "ss" << "doc/x.wav";
        QTest::addRow("every place for wav before any place for aif")
            << "doc/x.csd" << QStringList{"doc/x.csd", "doc/x.aif", "sf/x.wav"} << "sf" << "ss" << "sf/x.wav";
        QTest::addRow("SFDIR before SSDIR") << "doc/x.csd" << QStringList{"doc/x.csd", "sf/x.wav", "ss/x.wav"}
                                            << "sf" << "ss" << "sf/x.wav";
        QTest::addRow("SSDIR") << "doc/x.csd" << QStringList{"doc/x.csd", "ss/x.aiff"} << "sf" << "ss"
                               << "ss/x.aiff";
        QTest::addRow("aif before aiff") << "doc/x.csd" << QStringList{"doc/x.csd", "doc/x.aiff", "ss/x.aif"}
                                         << "sf" << "ss" << "ss/x.aif";
        QTest::addRow("nothing anywhere") << "doc/x.csd" << QStringList{"doc/x.csd", "doc/y.wav", "sf/x.mp3"}
                                          << "sf" << "ss" << "";
        QTest::addRow("a folder of the sound's name is no sound")
            << "doc/x.csd" << QStringList{"doc/x.csd", "doc/x.wav/", "ss/x.aif"} << "sf" << "ss" << "ss/x.aif";
        QTest::addRow("untitled document") << "" << QStringList{"x.wav"} << "sf" << "ss" << "";
        QTest::addRow("document that does not exist") << "doc/gone.csd" << QStringList{"doc/gone.wav"} << "sf"
                                                      << "ss" << "";
        QTest::addRow("name with more dots") << "doc/a.b.orc" << QStringList{"doc/a.b.orc", "sf/a.b.wav"} << "sf"
                                             << "ss" << "sf/a.b.wav";
        QTest::addRow("document without an extension")
            << "doc/piece" << QStringList{"doc/piece", "doc/piece.wav"} << "unset" << "unset" << "doc/piece.wav";
        QTest::addRow("folders with a trailing slash") << "doc/x.csd" << QStringList{"doc/x.csd", "ss/x.wav"}
                                                       << "sf/" << "ss/" << "ss/x.wav";
    }

    void finds()
    {
        QTemporaryDir dir;
        m_root = dir.path();
        QFETCH(QString, document);
        QFETCH(QStringList, files);
        QFETCH(QString, sfdir);
        QFETCH(QString, ssdir);
        QFETCH(QString, found);
        makeFiles(files);
        // sf and ss always exist, so a row that finds nothing fails for lack of a matching file,
        // not for a missing folder.
        makeFiles({"sf/", "ss/"});
        // An untitled document is passed as a null path.
        const QString doc = document.isEmpty() ? QString() : m_root + '/' + document;
        const QString got = SoundFileSearch::find(doc, environment(sfdir, ssdir));
        // Both sides go through cleanPath, so paths that differ only by doubled slashes still
        // compare equal, as with the "sf/" and "ss/" rows.
        QCOMPARE(QDir::cleanPath(got), found.isEmpty() ? QString() : QDir::cleanPath(m_root + '/' + found));
    }

    // An unset or empty SFDIR or SSDIR gives no candidate at all: never the
    // name in the root folder or in the current folder.
    void unsetFoldersAreSkipped_data()
    {
        QTest::addColumn<QString>("sfdir");
        QTest::addColumn<QString>("ssdir");
        QTest::addColumn<int>("count");
        // The counts follow from three folders (the document's, SFDIR and SSDIR) times three
        // extensions (wav, aif, aiff): 3 × 3 = 9. Each unset or empty folder removes three, giving
        // 6, and with both removed only the document's 3 remain.
        QTest::addRow("both set") << "sf" << "ss" << 9;
        QTest::addRow("SFDIR unset") << "unset" << "ss" << 6;
        QTest::addRow("SSDIR empty") << "sf" << "-" << 6;
        QTest::addRow("neither") << "unset" << "-" << 3;
    }

    void unsetFoldersAreSkipped()
    {
        QTemporaryDir dir;
        m_root = dir.path();
        QFETCH(QString, sfdir);
        QFETCH(QString, ssdir);
        QFETCH(int, count);
        makeFiles({"doc/x.csd"});
        const QStringList list = SoundFileSearch::candidates(m_root + "/doc/x.csd", environment(sfdir, ssdir));
        QCOMPARE(list.size(), count);
        for (const QString &c : list) {
            QVERIFY2(c.startsWith(m_root + '/'), qPrintable(c));
            // A candidate built from an empty folder would start "/x." at the filesystem root, and
            // this check rejects it.
            QVERIFY2(!c.startsWith(QLatin1String("/x.")), qPrintable(c));
        }
        // The first candidate is the wav beside the document, which comes before every other
        // folder and extension.
        QCOMPARE(list.first(), m_root + "/doc/x.wav");
    }
};

QTEST_GUILESS_MAIN(tst_soundfilesearch)
#include "tst_soundfilesearch.moc"
