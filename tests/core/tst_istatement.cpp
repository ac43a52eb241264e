// Score "i" statements: finding the statement at the caret, its tokens and
// its extent, and writing values back without touching anything else.
#include "core/csound/istatement.h"

#include <QtTest>

namespace {

// The caret is where the text holds "|" (removed).
QString takeCaret(QString text, int *caret)
{
    *caret = int(text.indexOf(QLatin1Char('|')));
    // Removing the bar makes the caret the index of the character that followed it, so "i|3 0 1"
    // gives caret 1, pointing at the 3.
    text.remove(*caret, 1);
    return text;
}

// Walks back from pos to just after the nearest LF or CR, or to 0, so texts with CR LF, lone CR or
// LF all give the start of the caret's own line; "ab\ncd" with pos 4 gives 3.
int lineStartOf(const QString &text, int pos)
{
    int s = pos;
    while (s > 0 && text.at(s - 1) != QLatin1Char('\n') && text.at(s - 1) != QLatin1Char('\r'))
        --s;
    return s;
}

} // namespace

// Each data slot fills a table whose rows the slot of the same name without "_data" runs one by
// one, reading the columns back with QFETCH.
class tst_istatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The "i" and the instrument number found from the caret.
    void findStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number"); // -1 no "i", 0 no digit after it
        QTest::addRow("caret at the end of the line") << "i1 0 1 .5 ; loud|" << 1;
        QTest::addRow("caret right before the i") << "f1 0 8 10 1\n|i12 0 1" << 12;
        QTest::addRow("caret right after the i") << "i|3 0 1" << 3;
        QTest::addRow("a blank between i and number") << "i 1 0 1|" << 1;
        QTest::addRow("blanks and a TAB between i and number") << "i \t 23 0 1|" << 23;
        // A quoted name has no digit after the "i", so the expected number is 0 rather than -1.
        QTest::addRow("a named instrument") << "i \"lead\" 0 1|" << 0;
        QTest::addRow("the line ends after the i") << "i  |\n1 0 1" << 0;
        QTest::addRow("instr in an orchestra") << "instr 1|" << 0;
        // The "i" in "ai1" follows a letter, so the search passes it over and finds the "i4" at
        // the start of the line.
        QTest::addRow("an i inside a word is passed over") << "i4 ai1 0|" << 4;
        QTest::addRow("a capital I never counts") << "I1 0 1|" << -1;
        QTest::addRow("digits stop at the point") << "i1.2 0 1|" << 1;
        QTest::addRow("an i in the trailing comment is no statement") << "i1 0 1 ; see i2|" << 1;
        QTest::addRow("an i in a trailing block comment") << "i1 0 1 /* see i2 */|" << 1;
        QTest::addRow("a whole line of comment") << "; i2 0 1|" << -1;
        // Only the text from the line start up to the caret is searched, so a caret before the "i"
        // finds nothing.
        QTest::addRow("caret among the blanks before the i") << "  |  i1 0 1" << -1;
        // A continuation line holds no "i" of its own, so a caret on it gives -1 even though the
        // statement above spans it.
        QTest::addRow("caret on a continuation line") << "i1 0 1\n  .5| .7" << -1;
        QTest::addRow("the caret's own line only") << "i1 0 1\nf1 0 8 10 1|" << -1;
        QTest::addRow("after a TAB") << "a\ti7 0 1|" << 7;
    }
    void findStatement()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        int caret = 0;
        text = takeCaret(text, &caret);
        // The position found goes straight to instrumentNumber, so the -1 and 0 in the table check
        // both functions together.
        const qsizetype i = IStatement::findStatement(text, lineStartOf(text, caret), caret);
        // QCOMPARE needs both sides of one type, hence the cast of the expected int to qint64.
        QCOMPARE(IStatement::instrumentNumber(text, i), qint64(number));
    }

    // Tokens and extent of the statement whose "i" begins the text.
    void tokenize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QString>("statement"); // the extent's text, after the "i"
        QTest::addRow("a comment stays outside")
            << "i1 0 1 .5 ; loud" << QStringList{"1", "0", "1", ".5"} << "1 0 1 .5";
        QTest::addRow("no blank before the semicolon") << "i1 0 1 .5;" << QStringList{"1", "0", "1", ".5"}
                                                        << "1 0 1 .5";
        QTest::addRow("brackets and strings hold blanks")
            << "i1 0 1 [2*3 + 1] \"my file.wav\" 9"
            << QStringList{"1", "0", "1", "[2*3 + 1]", "\"my file.wav\"", "9"} << "1 0 1 [2*3 + 1] \"my file.wav\" 9";
        QTest::addRow("the next statement ends it") << "i1 0 1 .5\r\ni2 0 1" << QStringList{"1", "0", "1", ".5"}
                                                    << "1 0 1 .5";
        QTest::addRow("a continuation line") << "i1 0 1\r\n  .5 .7\r\ne"
                                             << QStringList{"1", "0", "1", ".5", ".7"} << "1 0 1\r\n  .5 .7";
        QTest::addRow("the last text of the document") << "i1 0 1" << QStringList{"1", "0", "1"} << "1 0 1";
        QTest::addRow("e ends the statement") << "i1 0 1 e" << QStringList{"1", "0", "1"} << "1 0 1";
        QTest::addRow("letters inside a token are ordinary") << "i1 0 1 1e3 sine" << QStringList{"1", "0", "1", "1e3"}
                                                             << "1 0 1 1e3";
        // The test expects the semicolon to end the statement even inside quotes, so the
        // unfinished string is dropped along with everything after it.
        QTest::addRow("a semicolon inside a string ends it")
            << "i1 0 1 \"a;b\" 5" << QStringList{"1", "0", "1"} << "1 0 1";
        // A comment touching the token drops that whole token, while after a blank only the
        // comment is left out, as the next row shows.
        QTest::addRow("a comment glued to a token leaves it out")
            << "i1 0 1 .5/* loud */" << QStringList{"1", "0", "1"} << "1 0 1";
        QTest::addRow("a comment after a blank") << "i1 0 1 .5 /* loud */" << QStringList{"1", "0", "1", ".5"}
                                                 << "1 0 1 .5";
        // An unclosed bracket never forms a token, so the extent stops before it.
        QTest::addRow("an open bracket at the end is dropped") << "i1 0 [1 2" << QStringList{"1", "0"} << "1 0";
        QTest::addRow("a table reference ends at <") << "i1 0 1 <" << QStringList{"1", "0", "1"} << "1 0 1";
        QTest::addRow("nothing after the i") << "i" << QStringList{} << "";
    }
    void tokenize()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QFETCH(QString, statement);
        // Offset 1 is just after the "i" at offset 0; each span is a half-open range, so its
        // length is end minus start.
        const IStatement::Tokens t = IStatement::tokenize(text, 1);
        QStringList got;
        for (const IStatement::Span &s : t.tokens)
            got << text.mid(s.start, s.end - s.start);
        QCOMPARE(got, tokens);
        // The extent always starts at the offset passed in, even when nothing follows the "i".
        QCOMPARE(t.start, qsizetype(1));
        QCOMPARE(text.mid(t.start, t.end - t.start), statement);
    }

    // Whether a longer text could continue the statement.
    void ranOut()
    {
        // ranOut holds when the text ends before anything closes the statement; trailing blanks on
        // a new line still leave it open, while a next "i" or a semicolon close it.
        QVERIFY(IStatement::tokenize(u"i1 0 1", 1).ranOut);
        QVERIFY(IStatement::tokenize(u"i1 0 1\n  ", 1).ranOut);
        QVERIFY(!IStatement::tokenize(u"i1 0 1\ni2", 1).ranOut);
        QVERIFY(!IStatement::tokenize(u"i1 0 1;", 1).ranOut);
    }

    void rebuild_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("rebuilt");
        // Values replace tokens by position, and the characters between tokens, TABs and line
        // breaks included, are copied unchanged.
        QTest::addRow("every token replaced, the blanks between kept")
            << "1 0\t1  .5" << QStringList{"1", "2", "3.5", ".25"} << "1 2\t3.5  .25";
        QTest::addRow("a continuation line keeps its break")
            << "1 0 1\r\n  .5 .7" << QStringList{"1", "0", "2", "-1", "8"} << "1 0 2\r\n  -1 8";
        // An empty value leaves the old token in place, so the fourth token stays ".5" and later
        // offsets do not shift.
        QTest::addRow("an emptied value keeps its token, so nothing after it moves")
            << "1 0 1 .5 .7" << QStringList{"1", "0", "1", "", "9"} << "1 0 1 .5 9";
        // Tokens beyond the last value keep their old text.
        QTest::addRow("fewer values than tokens") << "1 0 1 .5" << QStringList{"1", "4"} << "1 4 1 .5";
        QTest::addRow("bracketed and quoted tokens")
            << "1 0 [2 * 3] \"a b\"" << QStringList{"1", "0", "7", "\"c d\""} << "1 0 7 \"c d\"";
    }
    void rebuild()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, values);
        QFETCH(QString, rebuilt);
        QCOMPARE(IStatement::rebuild(statement, values), rebuilt);
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_istatement)
#include "tst_istatement.moc"
