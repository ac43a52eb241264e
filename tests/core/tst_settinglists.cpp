// Most-recent-first lists in the settings store.
#include "core/settings/settingsstore.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// In the tables, "~" stands for a key that does not exist.
const QString Missing = QStringLiteral("~");

// Looks up the section the schema declares for a list, so the helpers below read and write the
// same keys that Settings::pushToList uses.
QString sectionOf(SettingList list)
{
    return SettingsSchema::list(list).section;
}

// Stores the values under keys "1", "2" and so on, in order, and skips each "~" so that key stays
// absent. For example, {"a", "~", "c"} writes only 1=a and 3=c. Nothing is cleared first, so it
// relies on init giving a fresh store.
void writeList(SettingList list, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i) != Missing)
            SettingsStore::instance().write(sectionOf(list), QString::number(i + 1), values.at(i));
}

// Reads keys 1 to keys, taking a missing key as "~", then drops the trailing "~" entries so only
// gaps inside the list show. With 1=a and 3=c stored and keys at 14, the result is {"a", "~",
// "c"}.
QStringList storedList(SettingList list, int keys)
{
    QStringList values;
    for (int key = 1; key <= keys; ++key)
        values << SettingsStore::instance().read(sectionOf(list), QString::number(key), Missing);
    while (!values.isEmpty() && values.last() == Missing)
        values.removeLast();
    return values;
}

// Builds prefix1 up to prefixN; numbered("e", 3) gives {"e1", "e2", "e3"}.
QStringList numbered(const QString &prefix, int count)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << prefix + QString::number(i);
    return values;
}
}

class tst_settinglists : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs before each test function, so every row starts on an empty store in the temporary
    // folder. The check stops the test if the folder could not be made.
    void init()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
    }

    // Runs after each test function and pairs with the useFresh call in init.
    void cleanup()
    {
        TestSettings::release();
    }

    // For each list, gives the section its keys live in and the largest number of entries it
    // keeps.
    void listSections_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("largest");
        QTest::addRow("recent files") << int(SettingList::RecentFiles) << "Recent File List" << 9;
        QTest::addRow("find strings") << int(SettingList::RecentFindStrings) << "Recent Find Strings" << 8;
        QTest::addRow("command lines") << int(SettingList::RecentCommandLines) << "Recent Command Lines" << 12;
    }
    void listSections()
    {
        QFETCH(int, list);
        QFETCH(QString, section);
        QFETCH(int, largest);
        QCOMPARE(QString(SettingsSchema::list(SettingList(list)).section), section);
        QCOMPARE(SettingsSchema::list(SettingList(list)).maxEntries, largest);
    }

    void pushToList_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("after");

        // Lists travel through the table as int, the type the column is declared with, and become
        // SettingList again when fetched.
        const int find = int(SettingList::RecentFindStrings);
        const int commands = int(SettingList::RecentCommandLines);
        QTest::addRow("first entry of an empty list") << find << QStringList{} << "a" << QStringList{"a"};
        QTest::addRow("new entry goes first") << find << QStringList{"x", "y"} << "n" << QStringList{"n", "x", "y"};
        // Entry "y" at key 2 moves to key 1 and "x" moves to key 2, while "z" and "w" stay at keys
        // 3 and 4.
        QTest::addRow("second entry moves to the top, the rest keep their keys")
            << find << QStringList{"x", "y", "z", "w"} << "y" << QStringList{"y", "x", "z", "w"};
        QTest::addRow("first entry stays where it is") << find << QStringList{"x", "y"} << "x" << QStringList{"x", "y"};
        QTest::addRow("last entry of a full list moves to the top")
            << find << numbered("e", 8) << "e8" << (QStringList{"e8"} + numbered("e", 7));
        QTest::addRow("letter case makes a different entry")
            << find << QStringList{"abc"} << "ABC" << QStringList{"ABC", "abc"};
        QTest::addRow("full list of 8 loses its oldest entry")
            << find << numbered("e", 8) << "new" << (QStringList{"new"} + numbered("e", 7));
        QTest::addRow("full list of 12 loses its oldest entry")
            << commands << numbered("c", 12) << "new" << (QStringList{"new"} + numbered("c", 11));
        // Pushing an empty entry adds nothing but closes the gap: "a" and "c" go to keys 1 and 2.
        // Key 3 is not removed, so "c" shows twice.
        QTest::addRow("empty entry closes gaps, the highest old key keeps its copy")
            << find << QStringList{"a", "~", "c"} << "" << QStringList{"a", "c", "c"};
        QTest::addRow("empty values count as gaps") << find << QStringList{"a", "", "c"} << "n" << QStringList{"n", "a", "c"};
        QTest::addRow("new entry into a list with gaps")
            << find << QStringList{"a", "~", "~", "d"} << "n" << QStringList{"n", "a", "d", "d"};
        // Both copies of "n" are dropped and n, a, b go to keys 1 to 3. Key 4 still holds its old
        // "n" because the highest old key is not removed.
        QTest::addRow("every copy of the entry is dropped")
            << find << QStringList{"a", "n", "b", "n"} << "n" << QStringList{"n", "a", "b", "n"};
        // With 8 as the largest number for find strings, only keys 1 to 8 take part. e1 to e7 and
        // "n" are read, "n" is dropped, and n, e1 to e7 fill keys 1 to 8, while keys 9 and 10 keep
        // "n" and "z".
        QTest::addRow("keys above the largest number are neither read nor written")
            << find << (numbered("e", 7) + QStringList{"n", "n", "z"}) << "n"
            << (QStringList{"n"} + numbered("e", 7) + QStringList{"n", "z"});
        QTest::addRow("blanks are part of the entry") << find << QStringList{"a", "n"} << "n " << QStringList{"n ", "a", "n"};
    }

    void pushToList()
    {
        QFETCH(int, list);
        QFETCH(QStringList, before);
        QFETCH(QString, entry);
        QFETCH(QStringList, after);

        writeList(SettingList(list), before);
        QVERIFY(Settings::pushToList(SettingList(list), entry));
        // Reading 14 keys, more than the 12 of the largest list, shows any key written past a
        // list's limit.
        QCOMPARE(storedList(SettingList(list), 14), after);
        // An empty text means the push left no problem to report.
        const QString problem = Settings::takeStoreProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void otherSectionsAreUntouched()
    {
        writeList(SettingList::RecentCommandLines, {QStringLiteral("-W")});
        QVERIFY(Settings::pushToList(SettingList::RecentFindStrings, QStringLiteral("find me")));
        // The push into the find strings leaves the command-line section as it was, and readList
        // returns just the entry pushed.
        QCOMPARE(storedList(SettingList::RecentCommandLines, 14), QStringList{QStringLiteral("-W")});
        QCOMPARE(storedList(SettingList::RecentFindStrings, 14), QStringList{QStringLiteral("find me")});
        QCOMPARE(Settings::readList(SettingList::RecentFindStrings), QStringList{QStringLiteral("find me")});
    }

    // A store that cannot be written says so once, plainly, as a warning
    // for the application to show, and the program goes on.
    void unwritableStoreIsReportedOnce()
    {
        // The store's file lies below a plain file, so nothing can be written.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SettingsStore::setInstancePath(blocker + QStringLiteral("/Kantrel.ini"));

        // The first failing push returns false and leaves the problem for takeStoreProblem to hand
        // over.
        QVERIFY(!Settings::pushToList(SettingList::RecentFindStrings, QStringLiteral("new")));
        const QString box = Settings::takeStoreProblem();
        // Later failures, a push and a plain Boolean write alike, add no second report, so the
        // next take returns nothing.
        QVERIFY(!Settings::pushToList(SettingList::RecentFindStrings, QStringLiteral("newer")));
        QVERIFY(!Settings::writeBool(SettingKey::WordWrap, true));
        QCOMPARE(Settings::takeStoreProblem(), QString());

        QVERIFY2(box.contains(QStringLiteral("Settings cannot be stored")), qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("is not a folder")), qPrintable(box));
        QVERIFY(!box.contains(QStringLiteral("report this bug")));
        // Nothing reached the store, so the list reads empty and the switch reads off.
        QVERIFY(Settings::readList(SettingList::RecentFindStrings).isEmpty());
        QVERIFY(!Settings::readBool(SettingKey::WordWrap));
    }
};

// Builds a main that runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_settinglists)
#include "tst_settinglists.moc"
