/*
 * Tests the recent-file list kept as keys "1" to "9" of the "Recent File List" section. Each case
 * writes the keys straight into the settings store, calls push, entries, entry or remove, and then
 * reads all nine keys back. The helpers turn lists holding Missing into absent keys and back
 * again, so a table row can show gaps. It can also show that keys past the end of the list were
 * deleted rather than left behind.
 */
#include "core/document/recentfiles.h"
#include "core/settings/settingsstore.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Marks an absent key. storedKeys uses it as the read default and storeKeys skips it, so a stored
// empty value stays distinct from a key that does not exist.
const QString Missing = QStringLiteral("<missing>");

// keys "1" to "9" as stored; Missing for a key that does not exist.
QStringList storedKeys()
{
    QStringList keys;
    // Reading all nine keys means a comparison also fails when a stale value is left above the
    // list's new end.
    for (int i = 1; i <= 9; ++i)
        keys.append(SettingsStore::instance().read("Recent File List", QString::number(i), Missing));
    return keys;
}

// Stores the list given as keys "1", "2", ...; Missing leaves a key out.
void storeKeys(const QStringList &values)
{
    // Position i goes to key i + 1, so a row of ten values also writes key "10", which the "nine
    // at most" row relies on.
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) != Missing)
            SettingsStore::instance().write("Recent File List", QString::number(i + 1), values.at(i));
    }
}

// The list padded with Missing to nine keys.
QStringList nine(QStringList values)
{
    // For example, nine({"/n", "/a"}) gives two paths followed by seven Missing, so the three-path
    // results also require keys 4 to 9 to be absent.
    while (values.size() < 9)
        values.append(Missing);
    return values;
}

} // namespace

class tst_recentfiles : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
    }
    void cleanup() { TestSettings::release(); }

    void push_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");

        const QStringList full{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"};
        QTest::addRow("first entry of an empty list") << QStringList() << "/m/song.orc" << nine({"/m/song.orc"});
        QTest::addRow("new path goes first") << QStringList{"/a", "/b"} << "/n" << nine({"/n", "/a", "/b"});
        // The path at key 4 moves to key 1. Keys 1 to 3 shift down one, and keys 5 to 9 keep their
        // places.
        QTest::addRow("entry 4 becomes entry 1") << full << "/d"
                                                 << QStringList{"/d", "/a", "/b", "/c", "/e", "/f", "/g", "/h", "/i"};
        QTest::addRow("newest again changes nothing") << QStringList{"/a", "/b"} << "/a" << nine({"/a", "/b"});
        QTest::addRow("tenth path drops the oldest")
            << full << "/j" << QStringList{"/j", "/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"};
        QTest::addRow("other letter case is another file") << QStringList{"/m/Song.orc", "/b"} << "/m/song.orc"
                                                          << nine({"/m/song.orc", "/m/Song.orc", "/b"});
        // Key 3 starts absent. The result is packed into keys 1 to 4, and key 5 stays absent.
        QTest::addRow("gap closed") << QStringList{"/a", "/b", Missing, "/d"} << "/n"
                                    << nine({"/n", "/a", "/b", "/d"});
        QTest::addRow("empty value closed up") << QStringList{"/a", "", "/c"} << "/n" << nine({"/n", "/a", "/c"});
        QTest::addRow("path with blanks and quotes kept as is") << QStringList{"/a"} << "/m/my \"song\".csd"
                                                               << nine({"/m/my \"song\".csd", "/a"});
    }
    void push()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        storeKeys(before);
        RecentFiles::push(path);
        QCOMPARE(storedKeys(), after);
    }

    void entries_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("entries");
        QTest::addRow("empty section") << QStringList() << QStringList();
        QTest::addRow("gapless") << QStringList{"/a", "/b", "/c"} << QStringList{"/a", "/b", "/c"};
        // entries stops at the first absent key, so "/d" at key 4 is not returned.
        QTest::addRow("stops at a missing key") << QStringList{"/a", "/b", Missing, "/d"} << QStringList{"/a", "/b"};
        QTest::addRow("stops at an empty key") << QStringList{"/a", "", "/c"} << QStringList{"/a"};
        QTest::addRow("nine at most")
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/10"}
            << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
    }
    void entries()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, entries);
        storeKeys(stored);
        QCOMPARE(RecentFiles::entries(), entries);
    }

    // A menu item opens what its key holds at the time of the click.
    void entry()
    {
        // Unlike entries, entry reads the single key for its index (index i is key i + 1) and
        // ignores gaps, so entry(3) still reaches "/d".
        storeKeys({"/a", "/b", Missing, "/d"});
        QCOMPARE(RecentFiles::entry(0), QString("/a"));
        QCOMPARE(RecentFiles::entry(3), QString("/d"));
        QCOMPARE(RecentFiles::entry(2), QString());
        QCOMPARE(RecentFiles::entry(9), QString());
        // A write made straight to the store after earlier reads must show up in the next call, so
        // entry cannot answer from a copy.
        SettingsStore::instance().write("Recent File List", "1", "/z");
        QCOMPARE(RecentFiles::entry(0), QString("/z"));
    }

    void remove_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        QTest::addRow("middle entry") << QStringList{"/a", "/b", "/c"} << "/b" << nine({"/a", "/c"});
        QTest::addRow("only entry") << QStringList{"/a"} << "/a" << nine({});
        QTest::addRow("absent path changes nothing") << QStringList{"/a", "/b"} << "/x" << nine({"/a", "/b"});
        QTest::addRow("letter case counts") << QStringList{"/a", "/b"} << "/A" << nine({"/a", "/b"});
        // Removing key 1 moves the other eight up one key and leaves key 9 absent.
        QTest::addRow("full list") << QStringList{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"} << "/a"
                                   << nine({"/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"});
    }
    void remove()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        storeKeys(before);
        RecentFiles::remove(path);
        QCOMPARE(storedKeys(), after);
    }
};

QTEST_GUILESS_MAIN(tst_recentfiles)
#include "tst_recentfiles.moc"
