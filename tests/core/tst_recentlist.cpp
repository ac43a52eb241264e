// Most-recent-first lists in the settings store.
#include "core/system/messages.h"
#include "core/settings/settingsstore.h"
#include "core/settings/recentlist.h"
#include "core/settings/settings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every row uses this one section. otherSectionsAreUntouched checks that a push here leaves other
// sections alone.
const QString Section = QStringLiteral("Recent Find Strings");
// In the tables, "~" stands for a key that does not exist.
const QString Missing = QStringLiteral("~");

// Position i goes to key i + 1, and "~" positions are left unset, which makes gaps.
void writeList(const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i) != Missing)
            Settings::saveSetting(Section, QString::number(i + 1), values.at(i));
}

// Absent keys read as "~", and trailing "~" are trimmed, so a row lists only the keys in use while
// inner gaps stay visible.
QStringList readList(int keys)
{
    QStringList values;
    for (int key = 1; key <= keys; ++key)
        values << Settings::getSetting(Section, QString::number(key), Missing);
    while (!values.isEmpty() && values.last() == Missing)
        values.removeLast();
    return values;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << prefix + QString::number(i);
    return values;
}
}

class tst_recentlist : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    // Each message box raised during a case, recorded as the masked style, "|" and the text.
    QStringList m_boxes;

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Each case gets its own folder and store file, so keys written by one row never reach the
        // next.
        SettingsStore::setInstancePath(m_dir->filePath(QStringLiteral("Kantrel.ini")));
        m_boxes.clear();
        // The handler records the box instead of showing it and answers Cancel. No case waits for
        // input, and a case can count the boxes.
        Platform::setMessageHandler([this](const QString &text, int style, const QString &) {
            m_boxes << QString::number(style & 0x70) + QLatin1Char('|') + text;
            return int(Platform::AnswerCancel);
        });
    }

    void cleanup()
    {
        Platform::setMessageHandler({});
        // The store path is reset before the folder holding its file is deleted.
        SettingsStore::setInstancePath(QString());
        delete m_dir;
        m_dir = nullptr;
    }

    void pushRecent_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("largest");
        QTest::addColumn<QStringList>("after");

        QTest::addRow("first entry of an empty list") << QStringList{} << "a" << 8 << QStringList{"a"};
        QTest::addRow("new entry goes first")
            << QStringList{"x", "y"} << "n" << 8 << QStringList{"n", "x", "y"};
        // Only keys 1 and 2 change: "y" goes to key 1 and "x" to key 2, while "z" and "w" keep
        // keys 3 and 4.
        QTest::addRow("second entry moves to the top, the rest keep their keys")
            << QStringList{"x", "y", "z", "w"} << "y" << 8 << QStringList{"y", "x", "z", "w"};
        QTest::addRow("first entry stays where it is")
            << QStringList{"x", "y"} << "x" << 8 << QStringList{"x", "y"};
        QTest::addRow("last entry of a full list moves to the top")
            << numbered("e", 8) << "e8" << 8
            << (QStringList{"e8"} + numbered("e", 7));
        QTest::addRow("letter case makes a different entry")
            << QStringList{"abc"} << "ABC" << 8 << QStringList{"ABC", "abc"};
        QTest::addRow("full list of 8 loses its oldest entry")
            << numbered("e", 8) << "new" << 8 << (QStringList{"new"} + numbered("e", 7));
        QTest::addRow("full list of 12 loses its oldest entry")
            << numbered("c", 12) << "new" << 12 << (QStringList{"new"} + numbered("c", 11));
        // An empty entry adds nothing. "a" and "c" are packed into keys 1 and 2, and key 3 lies
        // beyond the new list and is not cleared, so it keeps its old "c".
        QTest::addRow("empty entry closes gaps, the highest old key keeps its copy")
            << QStringList{"a", "~", "c"} << "" << 8 << QStringList{"a", "c", "c"};
        QTest::addRow("empty values count as gaps")
            << QStringList{"a", "", "c"} << "n" << 8 << QStringList{"n", "a", "c"};
        // The same leftover happens here: n, a and d fill keys 1 to 3, and key 4 still holds the
        // old "d".
        QTest::addRow("new entry into a list with gaps")
            << QStringList{"a", "~", "~", "d"} << "n" << 8 << QStringList{"n", "a", "d", "d"};
        // Both copies of "n" are dropped from the list that was read, giving n, a, b in keys 1 to
        // 3. Key 4 is not written, so it still holds "n".
        QTest::addRow("every copy of the entry is dropped")
            << QStringList{"a", "n", "b", "n"} << "n" << 8 << QStringList{"n", "a", "b", "n"};
        // With largest 2, only "a" and "b" are read. The new list n, a drops "b" as the oldest,
        // and keys 3 and 4 stay as they were.
        QTest::addRow("keys above the largest number are neither read nor written")
            << QStringList{"a", "b", "n", "z"} << "n" << 2 << QStringList{"n", "a", "n", "z"};
        QTest::addRow("largest number 0 writes nothing")
            << QStringList{"a"} << "n" << 0 << QStringList{"a"};
        // "n " with its trailing blank is a different entry from "n", so "n" stays in the list and
        // moves down.
        QTest::addRow("blanks are part of the entry")
            << QStringList{"a", "n"} << "n " << 8 << QStringList{"n ", "a", "n"};
    }

    void pushRecent()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, entry);
        QFETCH(int, largest);
        QFETCH(QStringList, after);

        writeList(before);
        RecentList::pushRecent(entry, Section, largest);
        // Reading 14 keys, beyond the largest number 12 used in the rows, catches any write above
        // the list.
        QCOMPARE(readList(14), after);
        // No row may raise a box. If one does, the joined boxes appear in the failure message.
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
    }

    void otherSectionsAreUntouched()
    {
        Settings::saveSetting(QStringLiteral("Recent Command Lines"), QStringLiteral("1"), QStringLiteral("-W"));
        RecentList::pushRecent(QStringLiteral("find me"), Section, 8);
        QCOMPARE(Settings::getSetting(QStringLiteral("Recent Command Lines"), QStringLiteral("1")), QStringLiteral("-W"));
        QCOMPARE(readList(14), QStringList{QStringLiteral("find me")});
    }

    // Twelve is the largest number accepted. 13 raises one Critical box, and all thirteen keys
    // keep their values.
    void largestAboveTwelveIsReportedAndChangesNothing()
    {
        writeList(numbered("e", 13));
        RecentList::pushRecent(QStringLiteral("new"), Section, 13);
        QCOMPARE(readList(14), numbered("e", 13));
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QString::number(Platform::Critical) + QLatin1Char('|')));
    }

    void settingsErrorGoesToTheErrorBoxWithEmptyContext()
    {
        // The store's file lies below a plain file, so nothing can be written.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SettingsStore::setInstancePath(blocker + QStringLiteral("/Kantrel.ini"));

        RecentList::pushRecent(QStringLiteral("new"), Section, 8);

        QCOMPARE(m_boxes.size(), 1);
        const QString box = m_boxes.first();
        QVERIFY(box.startsWith(QString::number(Platform::Critical) + QLatin1Char('|')));
        // Everything after the first "|" is the box text. It is split into lines at LF or CRLF.
        const QStringList lines = box.section(QLatin1Char('|'), 1).split(QRegularExpression(QStringLiteral("\r?\n")));
        // At least three lines are required, so the second line lies inside the text and can be
        // checked as the empty context.
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(1), QString()); // the context line
    }
};

QTEST_GUILESS_MAIN(tst_recentlist)
#include "tst_recentlist.moc"
