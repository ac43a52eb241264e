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
        QTest::addRow("two marks") << ";;" << "";
        QTest::addRow("marks anywhere, also in strings") << ";a \"x;y\" ;b" << "a \"xy\" b";
        QTest::addRow("block marks") << "/*a\nb*/" << "a\nb";
        QTest::addRow("semicolon first, then slash-star") << "/;*x" << "x";
        QTest::addRow("nested slash-stars") << "//**" << "";
        QTest::addRow("star-slash pass after slash-star pass") << "*//*" << "";
        QTest::addRow("lone slash and star stay") << "a/b*c" << "a/b*c";
    }
    void uncomment()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Comments::uncomment(text), expected);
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
