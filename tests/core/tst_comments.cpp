#include "core/text/comments.h"

#include "corpussupport.h"
#include "needs.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// What Csound reads of a text: the text without its comments (";" and "//"
// to the line's end, "/*" to "*/", which reads as a blank), strings kept
// whole ("..." to its line's end at most, {{ ... }}).
QString reading(QStringView text)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // To the closing quote or the line's end; a backslash takes the
            // next character along.
            qsizetype end = i + 1;
            while (end < n && text.at(end) != u'\n' && text.at(end) != u'"')
                end += text.at(end) == u'\\' && end + 1 < n && text.at(end + 1) != u'\n' ? 2 : 1;
            if (end < n && text.at(end) == u'"')
                ++end;
            out += text.mid(i, end - i);
            i = end;
        } else if (text.mid(i).startsWith(u"{{")) {
            const qsizetype close = text.indexOf(u"}}", i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            out += text.mid(i, end - i);
            i = end;
        } else if (c == u';' || text.mid(i).startsWith(u"//")) {
            const qsizetype lf = text.indexOf(u'\n', i);
            i = lf < 0 ? n : lf;
        } else if (text.mid(i).startsWith(u"/*")) {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            out += QLatin1Char(' ');
            i = close < 0 ? n : close + 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

qsizetype lineStartOf(const QString &text, qsizetype pos)
{
    return pos == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1;
}

bool beginsWithSemicolon(QStringView line)
{
    for (const QChar c : line) {
        if (c == u';')
            return true;
        if (c != u' ' && c != u'\t')
            return false;
    }
    return false;
}

// A text that is one block comment, blanks around it: what Comment in C
// style makes.
bool isOnePair(const QString &selected)
{
    const QString trimmed = selected.trimmed();
    return trimmed.size() >= 4 && trimmed.startsWith(QLatin1String("/*"))
        && trimmed.indexOf(QLatin1String("*/"), 2) == trimmed.size() - 2;
}

// Uncomment of [start, end) of a whole text.
QString uncommentIn(const QString &text, qsizetype start, qsizetype end)
{
    return text.left(start) + Comments::uncomment(text.mid(start, end - start)) + text.mid(end);
}

// Comment of [start, end) of a whole text, read in it as the editor does.
QString commentIn(const QString &text, qsizetype start, qsizetype end, bool cpp)
{
    return text.left(start) + Comments::comment(text.mid(start, end - start), cpp, QStringView(text).left(start),
                                                QStringView(text).mid(end))
         + text.mid(end);
}

// Comment then Uncomment of [start, end), each on what the other leaves
// selected, as F2 and Shift+F2 do.
QString roundTrip(const QString &text, qsizetype start, qsizetype end, bool cpp)
{
    const QString commented = commentIn(text, start, end, cpp);
    return uncommentIn(commented, start, commented.size() - (text.size() - end));
}

// Whole lines put together from the shapes a Csound file's comments take:
// code, a comment after code, one-line and multi-line block comments, a
// ";" in a string; no line begins with ";".
QString generatedCode(QRandomGenerator &random)
{
    static const QStringList shapes = {
        QStringLiteral("instr 1\n"), QStringLiteral("  a1 oscili 0.1, 440\n"),
        QStringLiteral("instr 2 ; soft pad\n"), QStringLiteral("/* header */\n"),
        QStringLiteral("/* one\n   two */\n"), QStringLiteral("k1 = 1 /* note */\n"),
        QStringLiteral("  prints \"a;b\"\n"), QStringLiteral("endin\n"), QStringLiteral("\n"),
        QStringLiteral("/* a /* b */\n"), QStringLiteral("i1 0 1 // a\n"),
        QStringLiteral("  prints \"open\n"), QStringLiteral("S1 = \"a\\\"b;c\" ; q\n"),
        QStringLiteral("/* notes:\n"), QStringLiteral("   line c */\n"), QStringLiteral("S2 = {{ x ; y\n"),
        QStringLiteral("}}\n"), QStringLiteral("k2 = 1/2\n"),
    };
    QString text;
    const int lines = 2 + int(random.bounded(6));
    for (int i = 0; i < lines; ++i)
        text += shapes.at(int(random.bounded(qsizetype(shapes.size()))));
    if (random.bounded(2))
        text.chop(1);
    return text;
}

} // namespace

class tst_comments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void comment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cpp");
        QTest::addColumn<QString>("expected");
        QTest::addRow("nothing selected inserts one mark") << "" << false << ";";
        QTest::addRow("one line") << "a b" << false << ";a b";
        QTest::addRow("one whole line with break, cpp on") << "a\r\n" << true << ";a\r\n";
        QTest::addRow("two lines") << "a\nb" << false << ";a\n;b";
        QTest::addRow("two lines with final break") << "a\nb\n" << false << ";a\n;b\n";
        QTest::addRow("CR LF lines") << "a\r\nb\r\n" << false << ";a\r\n;b\r\n";
        QTest::addRow("empty line inside") << "a\n\nb" << false << ";a\n;\n;b";
        QTest::addRow("cpp style on two lines") << "a\nb" << true << "/*a\nb*/";
        QTest::addRow("cpp style after final break") << "a\nb\n" << true << "/*a\nb\n*/";
    }
    void comment()
    {
        QFETCH(QString, text);
        QFETCH(bool, cpp);
        QFETCH(QString, expected);
        QCOMPARE(Comments::comment(text, cpp), expected);
    }

    void uncomment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("nothing") << "" << "";
        QTest::addRow("one mark") << ";" << "";
        QTest::addRow("one line") << ";a b" << "a b";
        QTest::addRow("each line once") << ";;a\n;b\n" << ";a\nb\n";
        QTest::addRow("after the blanks of a line") << "  ;a\n\t;b" << "  a\n\tb";
        QTest::addRow("CR LF lines") << ";a\r\n;b\r\n" << "a\r\nb\r\n";
        // A comment after code, or in a string, is the code's own.
        QTest::addRow("comment after code stays") << ";instr 2 ; soft pad\n;endin"
                                                  << "instr 2 ; soft pad\nendin";
        QTest::addRow("uncommented lines stay") << "instr 2 ; soft pad\ni1 0 1 ; first\n"
                                                << "instr 2 ; soft pad\ni1 0 1 ; first\n";
        QTest::addRow("a string") << "prints \"a;b\"" << "prints \"a;b\"";
        QTest::addRow("block marks around the text") << "/*a\nb*/" << "a\nb";
        QTest::addRow("block marks after a final break") << "/*a\nb\n*/" << "a\nb\n";
        QTest::addRow("blanks outside the block marks") << "\n  /*a ; x\nb*/ \n" << "\n  a ; x\nb \n";
        QTest::addRow("block marks inside stay") << "a /* x */\nb" << "a /* x */\nb";
        QTest::addRow("line comments inside block marks stay") << "/*;a\n;b*/" << ";a\n;b";
        QTest::addRow("too short for a pair") << "/*/" << "/*/";
        // Two block comments of the text's own at its start and end: the
        // first "*/" closes the first "/*", so they are no pair around it.
        QTest::addRow("two block comments at the ends")
            << "/* header */\ninstr 1\nout oscili(0.1,440)\nendin\n/* end */"
            << "/* header */\ninstr 1\nout oscili(0.1,440)\nendin\n/* end */";
        QTest::addRow("two block comments around code") << "/* one */\nk1 = 1\n/* two */"
                                                        << "/* one */\nk1 = 1\n/* two */";
        QTest::addRow("two block comments, lines to uncomment") << "/* one */\n;k1 = 1\n/* two */"
                                                                << "/* one */\nk1 = 1\n/* two */";
        QTest::addRow("a pair around an unclosed opening") << "/* a /* b */" << " a /* b ";
    }
    void uncomment()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Comments::uncomment(text), expected);
    }

    // A selection that starts in the middle of a line: the ";" it begins
    // with, after blanks, is the one Comment put there and goes; a ";"
    // later on that line is the code's own.
    void uncommentFromTheMiddleOfALine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("expected");
        const QString pad = QStringLiteral("instr 2 ; soft pad\nendin\n");
        const QString uncommented = QStringLiteral("instr 2  soft pad\nendin\n");
        QTest::addRow("from the comment after code") << pad << 8 << uncommented;
        QTest::addRow("from the blank before it") << pad << 7 << uncommented;
        QTest::addRow("over two lines") << QStringLiteral("instr 2 ; soft pad\n;endin\n") << 8 << uncommented;
        QTest::addRow("within a line's blanks") << QStringLiteral("  ;a\n;b") << 1 << QStringLiteral("  a\nb");
        QTest::addRow("at the start of the second line") << QStringLiteral("x\n;a") << 2 << QStringLiteral("x\na");
        QTest::addRow("a comment later on the line stays")
            << QStringLiteral("  a1 ;oscili 0.1, 440 ; tone\n;endin") << 5
            << QStringLiteral("  a1 oscili 0.1, 440 ; tone\nendin");
        QTest::addRow("code first: its comment stays") << QStringLiteral("  a1 oscili 0.1, 440 ; tone\n") << 5
                                                       << QStringLiteral("  a1 oscili 0.1, 440 ; tone\n");
    }
    void uncommentFromTheMiddleOfALine()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(QString, expected);
        QCOMPARE(uncommentIn(text, start, text.size()), expected);
    }

    // In C style the marks go around a selection only where both ends
    // stand in code: inside a string or a comment, or at a "/" that would
    // make a "//" of the "/*", they would be read as part of that one or
    // end it early, and ";" comments every line instead.
    void blockCommentWhereCodeIsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("block");
        const QString notes = QStringLiteral("/* notes:\nline a\nline b\nline c */\nk1 = 1\nk2 = 2\n");
        QTest::addRow("inside a block comment") << notes << 10 << 23 << false;
        QTest::addRow("ending inside a block comment")
            << QStringLiteral("k1 = 1\nk2 = 2 /* tw\no */\n") << 0 << 19 << false;
        QTest::addRow("after a closed block comment") << notes << 34 << 46 << true;
        const QString code = QStringLiteral("prints \"x;y\"\nk1 = 1 ; note\nk2 = 2\n");
        QTest::addRow("starting in a string") << code << 9 << 20 << false;
        QTest::addRow("ending in a line comment") << code << 0 << 24 << false;
        QTest::addRow("ending at a line comment's end") << code << 0 << 26 << true;
        QTest::addRow("starting in a line comment") << code << 25 << 32 << false;
        QTest::addRow("after a string left open on its line")
            << QStringLiteral("prints \"open\nk1 = 1\nk2 = 2\n") << 13 << 26 << true;
        QTest::addRow("after an escaped quote, still in the string")
            << QStringLiteral("S = \"a\\\" + 1\nk1 = 1\n") << 9 << 18 << false;
        QTest::addRow("starting in a {{ string") << QStringLiteral("S = {{ a\nb\nc }}\n") << 7 << 10 << false;
        QTest::addRow("starting in a // comment") << QStringLiteral("k1 = 1 // a\nb\n") << 10 << 13 << false;
        QTest::addRow("right after a slash") << QStringLiteral("k1 = 1/\n2\nk2 = 2\n") << 7 << 16 << false;
    }
    void blockCommentWhereCodeIsRead()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, block);
        const QString commented = commentIn(text, start, end, true);
        QCOMPARE(commented.mid(start, 2) == QLatin1String("/*"), block);
        QCOMPARE(roundTrip(text, start, end, true), text);
    }

    // Comment in C style would be ended early by a "*/" of the text's own;
    // ";" on every line comments it all and comes off again.
    void commentOfTextWithBlockComments()
    {
        const QString text = QStringLiteral("/* one */\nk1 = 1\n/* two */");
        const QString commented = Comments::comment(text, true);
        QCOMPARE(commented, QStringLiteral(";/* one */\n;k1 = 1\n;/* two */"));
        QCOMPARE(reading(commented).trimmed(), QString());
        QCOMPARE(Comments::uncomment(commented), text);
    }

    // Over generated lines of every comment shape: a selection of whole
    // lines holding no comment Comment could have made is left as it is by
    // Uncomment; Comment then Uncomment of any selection (starts and ends
    // mid-line, inside and across strings and comments, one line or many)
    // gives the text back; and a block comment that Comment makes comments
    // out just the selection: what Csound reads of the rest is unchanged.
    void uncommentKeepsWhatCsoundReads()
    {
        QRandomGenerator random(20261217);
        for (int round = 0; round < 3000; ++round) {
            const QString text = generatedCode(random);
            const qsizetype from = lineStartOf(text, random.bounded(text.size() + 1));
            const qsizetype to = from + random.bounded(text.size() - from + 1);
            const QString selected = text.mid(from, to - from);
            if (!isOnePair(selected))
                QVERIFY2(uncommentIn(text, from, to) == text, qPrintable(QStringLiteral("%1 [%2, %3)").arg(text).arg(from).arg(to)));
            const qsizetype a = random.bounded(text.size() + 1);
            const qsizetype b = random.bounded(text.size() + 1);
            for (const auto &[start, end] : {std::pair{from, to}, std::pair{std::min(a, b), std::max(a, b)}}) {
                if (start == end)
                    continue;
                const QString where = QStringLiteral("%1 [%2, %3)").arg(text).arg(start).arg(end);
                for (const bool cpp : {false, true}) {
                    QVERIFY2(roundTrip(text, start, end, cpp) == text, qPrintable(where));
                    const QString commented = commentIn(text, start, end, cpp);
                    if (commented.mid(start, 2) == QLatin1String("/*"))
                        QVERIFY2(reading(commented) == reading(text.left(start) + QLatin1Char(' ') + text.mid(end)),
                                 qPrintable(where));
                }
            }
        }
    }

    // Over the Csound manual's examples, real files: Comment then Uncomment
    // of any selection gives the text back, and a block comment leaves
    // what Csound reads of the rest as it was; Uncomment of a selection
    // but one block comment changes what Csound reads of a line only where
    // the line began with ";", or the selection did.
    void commentAndUncommentOfRealFiles()
    {
        KANTREL_NEED(Needs::installed(QString::fromLatin1(CorpusSupport::kExamples), QStringLiteral("csound-doc")));
        const QStringList names = QDir(QString::fromLatin1(CorpusSupport::kExamples))
                                      .entryList({QStringLiteral("*.csd"), QStringLiteral("*.orc"), QStringLiteral("*.sco")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() > 100);
        QRandomGenerator random(1217);
        int checked = 0;
        for (const QString &name : names) {
            const QString text = CorpusSupport::readText(QString::fromLatin1(CorpusSupport::kExamples) + QLatin1Char('/') + name);
            if (text.size() < 2)
                continue;
            for (int round = 0; round < 4; ++round) {
                const qsizetype a = random.bounded(text.size() + 1);
                const qsizetype b = random.bounded(text.size() + 1);
                const qsizetype start = std::min(a, b);
                const qsizetype end = std::max(a, b);
                if (start == end)
                    continue;
                // Round trips from the line's start and from anywhere.
                for (const qsizetype from : {lineStartOf(text, start), start}) {
                    for (const bool cpp : {false, true}) {
                        const QString where = QStringLiteral("%1 [%2, %3) cpp %4").arg(name).arg(from).arg(end).arg(cpp);
                        QVERIFY2(roundTrip(text, from, end, cpp) == text, qPrintable(where));
                        const QString commented = commentIn(text, from, end, cpp);
                        if (commented.mid(from, 2) == QLatin1String("/*"))
                            QVERIFY2(reading(commented) == reading(text.left(from) + QLatin1Char(' ') + text.mid(end)),
                                     qPrintable(where));
                    }
                }
                // From anywhere, line by line.
                if (!isOnePair(text.mid(start, end - start))) {
                    const QStringList before = text.split(QLatin1Char('\n'));
                    const QStringList after = uncommentIn(text, start, end).split(QLatin1Char('\n'));
                    const qsizetype firstLine = text.left(start).count(QLatin1Char('\n'));
                    const bool beginsWithMark = beginsWithSemicolon(QStringView(text).mid(start));
                    QCOMPARE(after.size(), before.size());
                    for (qsizetype line = 0; line < before.size(); ++line) {
                        QVERIFY2(reading(before.at(line)) == reading(after.at(line)) || beginsWithSemicolon(before.at(line))
                                     || (line == firstLine && beginsWithMark),
                                 qPrintable(QStringLiteral("%1 [%2, %3) line %4: %5").arg(name).arg(start).arg(end).arg(line + 1).arg(before.at(line))));
                    }
                }
                ++checked;
            }
        }
        QVERIFY(checked > 1000);
    }

    // Uncomment takes away what comment puts in, whatever the text holds.
    void commentThenUncomment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cpp");
        const QString unified = QStringLiteral("<CsInstruments>\ninstr 2 ; soft pad\n  a1 oscili 0.5, 440 ; tone\n"
                                               "endin\n</CsInstruments>\n<CsScore>\n;i99 0 12\ni2 0 1\n</CsScore>\n");
        QTest::addRow("line comments") << unified << false;
        QTest::addRow("block comment") << unified << true;
        QTest::addRow("one line with a comment") << QStringLiteral("i1 0 1 ; note") << false;
        QTest::addRow("a line that is a comment") << QStringLiteral(";i99 0 12\n") << false;
    }
    void commentThenUncomment()
    {
        QFETCH(QString, text);
        QFETCH(bool, cpp);
        QCOMPARE(Comments::uncomment(Comments::comment(text, cpp)), text);
    }

    void removeComments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("line starting with ; goes with its break") << "a\r\n;x\r\nb" << "a\r\nb";
        QTest::addRow("first line comment") << ";x\nb" << "b";
        QTest::addRow("trailing comment keeps CR LF") << "a ;x\r\nb" << "a \r\nb";
        QTest::addRow("blanks then comment keep blanks and break") << "  ;x\nb" << "  \nb";
        QTest::addRow("last line comment to the end") << "a\ncode ;c" << "a\ncode ";
        QTest::addRow("last line starting with ;") << "a\n;c" << "a\n";
        QTest::addRow("consecutive comment lines") << ";1\n;2\n;3\nx" << "x";
        QTest::addRow("block comment") << "a /* b\nc */ d" << "a  d";
        QTest::addRow("slash star slash is complete") << "a/*/b" << "ab";
        // A ";" in a block comment is part of it, and goes with it.
        QTest::addRow("semicolon inside a block comment") << "a /* b ; c */\nd" << "a \nd";
        // A ";" or "/*" in a string is text; a string ends at its line's end.
        QTest::addRow("semicolon in a string") << "prints \"a;b\\n\" ; c\nx" << "prints \"a;b\\n\" \nx";
        QTest::addRow("block marks in a string") << "S = \"/*\"\nk = 1 /* c */" << "S = \"/*\"\nk = 1 ";
        QTest::addRow("an escaped quote keeps the string open") << "S = \"a\\\";b\" ;c" << "S = \"a\\\";b\" ";
        QTest::addRow("a string left open ends at its line's end") << "S = \"a\n;x\nk = 1 ;c" << "S = \"a\nk = 1 ";
        QTest::addRow("a {{ string across lines") << "S = {{ a ; b\n/* c */ }} ;d" << "S = {{ a ; b\n/* c */ }} ";
        QTest::addRow("unclosed block stays") << "x /* a */ y /* z\n" << "x  y /* z\n";
        QTest::addRow("opening mark closes at the next closing mark") << "a /* b\nc /* d */ e" << "a  e";
        QTest::addRow("removal joins a new opening mark") << "x//*c*/*y*/z" << "xz";
        QTest::addRow("no comments") << "a\nb\n" << "a\nb\n";
    }
    void removeComments()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Comments::removeComments(text), expected);
    }
};

QTEST_GUILESS_MAIN(tst_comments)
#include "tst_comments.moc"
