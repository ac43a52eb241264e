#include "core/text/comments.h"

#include <QtTest>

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
    }
    void uncomment()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Comments::uncomment(text), expected);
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
        QTest::addRow("semicolon inside block cuts closing mark") << "a /* b ; c */\nd" << "a /* b \nd";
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
