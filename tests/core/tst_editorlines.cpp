// Line arithmetic, block indenting and the tab settings, on plain text.
#include "core/text/editorlines.h"
#include "core/base/lineendings.h"
#include "core/settings/settingsstore.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>

using LineEndings::LineEnding;

// Each test function, and each data row of one, runs against a settings store made fresh by init
// and released by cleanup, so keys written by one row never reach the next.
class tst_editorlines : public QObject
{
    Q_OBJECT
private:
    // The directory is created once, with the test object, and holds every fresh settings store;
    // init checks it is valid because a failed creation would leave the settings without a place
    // to live.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // QtTest calls init before every data row, so rows that leave a key unwritten really see
        // it missing.
        TestSettings::useFresh(m_dir.path());
    }
    void cleanup() { TestSettings::release(); }

    void lineQueries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("column");
        // Positions run a0 b1 c2 LF3 d4 e5 f6 g7 LF8 h9 i10, length 11; a line's end excludes its
        // break and columns are 1-based, so position 6 gives 6 - 4 + 1 = 3.
        const QString lf = QStringLiteral("abc\ndefg\nhi");
        QTest::addRow("first position of the text") << lf << 0 << 0 << 3 << 1;
        QTest::addRow("first position of a line") << lf << 4 << 4 << 8 << 1;
        QTest::addRow("inside a line") << lf << 6 << 4 << 8 << 3;
        QTest::addRow("at a line's break") << lf << 8 << 4 << 8 << 5;
        QTest::addRow("last line without a break ends at the text's end") << lf << 9 << 9 << 11 << 1;
        QTest::addRow("end of the text") << lf << 11 << 9 << 11 << 3;
        const QString crlf = QStringLiteral("ab\r\ncd");
        // Both halves of a CR LF count as the first line's break, so the CR at 2 and the position
        // 3 between CR and LF keep start 0 and end 2, with columns 3 and 4.
        QTest::addRow("CR of a CR LF") << crlf << 2 << 0 << 2 << 3;
        QTest::addRow("between CR and LF") << crlf << 3 << 0 << 2 << 4;
        QTest::addRow("after a CR LF") << crlf << 4 << 4 << 6 << 1;
        // A lone CR is a break of its own: in "ab\rcd" the line after it runs from 3 to 5, and
        // position 4 is its column 2.
        QTest::addRow("after a lone CR") << QStringLiteral("ab\rcd") << 4 << 3 << 5 << 2;
        // The empty line between the two LFs has start equal to end.
        QTest::addRow("empty line between breaks") << QStringLiteral("a\n\nb") << 2 << 2 << 2 << 1;
        QTest::addRow("empty text") << QString() << 0 << 0 << 0 << 1;
        // Positions outside the text act as its nearest end: 99 as 11, and -4 as 0.
        QTest::addRow("beyond the text") << lf << 99 << 9 << 11 << 3;
        QTest::addRow("before the text") << lf << -4 << 0 << 3 << 1;
    }
    void lineQueries()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, start);
        QCOMPARE(EditorLines::lineStart(text, pos), start);
        QFETCH(int, end);
        QCOMPARE(EditorLines::lineEnd(text, pos), end);
        QFETCH(int, column);
        QCOMPARE(EditorLines::column(text, pos), column);
    }

    // A selection is a block of lines only when it holds a break before its last character; one
    // line with its own break, of any kind, is not.
    void isLineBlock_data()
    {
        QTest::addColumn<QString>("selText");
        QTest::addColumn<bool>("block");
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("part of a line") << QStringLiteral("abc") << false;
        QTest::addRow("one line with its LF") << QStringLiteral("abc\n") << false;
        QTest::addRow("one line with its CR LF") << QStringLiteral("abc\r\n") << false;
        QTest::addRow("a break inside") << QStringLiteral("a\nb") << true;
        QTest::addRow("a CR LF inside") << QStringLiteral("a\r\nb") << true;
        QTest::addRow("a lone CR inside") << QStringLiteral("a\rb") << true;
        QTest::addRow("two lines with their breaks") << QStringLiteral("a\nb\n") << true;
    }
    void isLineBlock()
    {
        QFETCH(QString, selText);
        QFETCH(bool, block);
        QCOMPARE(EditorLines::isLineBlock(selText), block);
    }

    void indentBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("indented");
        QTest::addRow("each line once")
            << QStringLiteral("a\nb\nc") << QStringLiteral("\t") << QStringLiteral("\ta\n\tb\n\tc");
        // The unit goes before each line's first character, so a break that ends the text starts
        // no new line to indent.
        QTest::addRow("a break at the end gets no unit")
            << QStringLiteral("a\nb\n") << QStringLiteral("\t") << QStringLiteral("\ta\n\tb\n");
        QTest::addRow("CR LF breaks")
            << QStringLiteral("a\r\nb") << QStringLiteral("  ") << QStringLiteral("  a\r\n  b");
        QTest::addRow("lone CR breaks")
            << QStringLiteral("a\rb") << QStringLiteral("\t") << QStringLiteral("\ta\r\tb");
        QTest::addRow("empty lines are indented too")
            << QStringLiteral("a\n\nb") << QStringLiteral("\t") << QStringLiteral("\ta\n\t\n\tb");
    }
    void indentBlock()
    {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(QString, indented);
        QCOMPARE(EditorLines::indentBlock(text, unit), indented);
    }

    void unindentBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("unindented");
        // Only a whole unit at a line's start comes off, once per line: six blanks keep two, three
        // blanks and a TAB are no unit and stay, eight blanks keep four.
        QTest::addRow("four blanks: whole units only, once per line")
            << QStringLiteral("      a\n   b\n\tc\n    d\n        e") << QStringLiteral("    ")
            << QStringLiteral("  a\n   b\n\tc\nd\n    e");
        QTest::addRow("TAB unit leaves blanks")
            << QStringLiteral("\ta\n    b\n\t\tc") << QStringLiteral("\t")
            << QStringLiteral("a\n    b\n\tc");
        QTest::addRow("CR LF breaks")
            << QStringLiteral("\ta\r\n\tb\r\n") << QStringLiteral("\t") << QStringLiteral("a\r\nb\r\n");
        // A unit away from the line's start is never removed.
        QTest::addRow("a unit inside a line stays")
            << QStringLiteral("a\tb") << QStringLiteral("\t") << QStringLiteral("a\tb");
        QTest::addRow("a line that is only a unit")
            << QStringLiteral("\t\n\tb") << QStringLiteral("\t") << QStringLiteral("\nb");
    }
    void unindentBlock()
    {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(QString, unindented);
        QCOMPARE(EditorLines::unindentBlock(text, unit), unindented);
    }

    void tabBlankCount_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("blanks");
        // The blanks reach the next tab stop, n - (column - 1) % n: column 3 with 8 gives 8 - 2 =
        // 6, column 8 gives 1, column 9 starts a new stop and gives 8.
        QTest::addRow("column 1") << 1 << 8 << 8;
        QTest::addRow("column 3") << 3 << 8 << 6;
        QTest::addRow("column 8") << 8 << 8 << 1;
        QTest::addRow("column 9") << 9 << 8 << 8;
        QTest::addRow("column 4 with 4") << 4 << 4 << 1;
        QTest::addRow("n of 1") << 5 << 1 << 1;
    }
    void tabBlankCount()
    {
        QFETCH(int, column);
        QFETCH(int, n);
        QFETCH(int, blanks);
        // The function takes a 0-based column, while the rows are written 1-based.
        QCOMPARE(EditorLines::tabBlankCount(column - 1, n), blanks);
    }

    void tabSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // empty: missing
        QTest::addColumn<int>("read");
        // TabSpaces falls back to 8 when missing or when its value is zero, negative, not a number
        // or too large.
        QTest::addRow("TabSpaces missing") << "TabSpaces" << "" << 8;
        QTest::addRow("TabSpaces 4") << "TabSpaces" << "4" << 4;
        QTest::addRow("TabSpaces 0 is the default") << "TabSpaces" << "0" << 8;
        QTest::addRow("TabSpaces negative is the default") << "TabSpaces" << "-3" << 8;
        QTest::addRow("TabSpaces not a number") << "TabSpaces" << "wide" << 8;
        QTest::addRow("TabSpaces absurdly large") << "TabSpaces" << "100000000" << 8;
        // TabSize reads 0 for missing, negative or unreadable values, which leaves the editor's
        // own tab width in place.
        QTest::addRow("TabSize missing") << "TabSize" << "" << 0;
        QTest::addRow("TabSize 48") << "TabSize" << "48" << 48;
        QTest::addRow("TabSize negative keeps the editor's") << "TabSize" << "-48" << 0;
        QTest::addRow("TabSize not a number") << "TabSize" << "x" << 0;
    }
    void tabSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // An empty value writes nothing, so the key stays absent in the fresh store.
        if (!value.isEmpty())
            SettingsStore::instance().write("Options", key, value);
        QFETCH(int, read);
        QCOMPARE(key == "TabSpaces" ? EditorLines::tabSpaces() : EditorLines::tabSize(), read);
    }

    void indentUnit_data()
    {
        QTest::addColumn<QString>("insertSpaces"); // empty: missing
        QTest::addColumn<QString>("spaces");
        QTest::addColumn<QString>("unit");
        QTest::addRow("default is a TAB") << "" << "" << "\t";
        QTest::addRow("blanks: TabSpaces of them") << "1" << "3" << "   ";
        // Any nonzero TabInsertSpaces, -1 included, turns on blanks; with TabSpaces missing the
        // count is its default of 8.
        QTest::addRow("blanks, stored as -1") << "-1" << "" << "        ";
        // A stored TabSpaces has no effect when TabInsertSpaces is 0.
        QTest::addRow("off") << "0" << "3" << "\t";
    }
    void indentUnit()
    {
        QFETCH(QString, insertSpaces);
        QFETCH(QString, spaces);
        if (!insertSpaces.isEmpty())
            SettingsStore::instance().write("Options", "TabInsertSpaces", insertSpaces);
        if (!spaces.isEmpty())
            SettingsStore::instance().write("Options", "TabSpaces", spaces);
        QFETCH(QString, unit);
        QCOMPARE(EditorLines::indentUnit(), unit);
    }

    void tabStopChars_data()
    {
        QTest::addColumn<int>("dialogUnits");
        QTest::addColumn<int>("chars");
        QTest::addRow("0 keeps the editor's") << 0 << 0;
        // The dialog units are divided by 4 (48 gives 12, 32 gives 8), and a nonzero value never
        // gives fewer than one character.
        QTest::addRow("48 is twelve characters") << 48 << 12;
        QTest::addRow("32 is eight") << 32 << 8;
        QTest::addRow("small values give at least one") << 1 << 1;
    }
    void tabStopChars()
    {
        QFETCH(int, dialogUnits);
        QFETCH(int, chars);
        QCOMPARE(EditorLines::tabStopChars(dialogUnits), chars);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        // The text mixes all three breaks, CR LF, LF and lone CR, and ends with one, so each kind
        // is converted.
        const QString mixed = QStringLiteral("a\r\nb\nc\rd\n");
        QTest::addRow("PC") << LineEnding::PC << mixed << QStringLiteral("a\r\nb\r\nc\r\nd\r\n");
        QTest::addRow("UNIX") << LineEnding::Unix << mixed << QStringLiteral("a\nb\nc\nd\n");
        // Text loaded from a Mac file is held with LF, so converting to that platform's editor
        // break gives the same text as Unix.
        QTest::addRow("MAC, held with LF once loaded") << LineEnding::Mac << mixed << QStringLiteral("a\nb\nc\nd\n");
        QTest::addRow("no breaks") << LineEnding::Unix << QStringLiteral("abc") << QStringLiteral("abc");
    }
    void lineBreaks()
    {
        QFETCH(LineEnding, platform);
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QCOMPARE(EditorLines::withLineBreaks(text, EditorLines::editorLineBreak(platform)), converted);
    }
};

QTEST_GUILESS_MAIN(tst_editorlines)
#include "tst_editorlines.moc"
