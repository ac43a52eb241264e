#include "core/document/lineendings.h"

#include <QtTest>

using namespace LineEndings;

class tst_lineendings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void platformName_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addRow("PC") << 0 << "PC";
        QTest::addRow("UNIX") << 1 << "UNIX";
        QTest::addRow("MAC") << 2 << "MAC";
        QTest::addRow("3 has no name") << 3 << "";
        QTest::addRow("4 has no name") << 4 << "";
        QTest::addRow("5 has no name") << 5 << "";
        QTest::addRow("negative has no name") << -1 << "";
    }
    void platformName()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(LineEndings::platformName(code), name);
    }

    void detectPlatform_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("platform");
        // The first line break decides, the last character too; a text
        // without one takes UNIX, the system's own convention.
        QTest::addRow("empty text") << "" << 1;
        QTest::addRow("no line break") << "i1 0 1" << 1;
        QTest::addRow("one character LF") << "\n" << 1;
        QTest::addRow("one character CR") << "\r" << 2;
        QTest::addRow("only break is the last LF") << "instr 1\n" << 1;
        QTest::addRow("only break is the last CR") << "abc\r" << 2;
        QTest::addRow("last LF with one more character") << "abc\nx" << 1;
        QTest::addRow("last CR with one more character") << "abc\rx" << 2;
        QTest::addRow("CR LF at the end") << "abc\r\n" << 0;
        QTest::addRow("UNIX") << "a\nb\nc" << 1;
        QTest::addRow("first CR LF then LF") << "a\r\nb\nc\n" << 0;
        QTest::addRow("first lone CR then CR LF") << "a\rb\r\nc" << 2;
        QTest::addRow("first LF then CR") << "a\nb\rc" << 1;
        QTest::addRow("LF CR pair is UNIX") << "\n\r" << 1;
        QTest::addRow("CR CR LF is MAC") << "\r\r\n" << 2;
        QTest::addRow("characters beyond ASCII before the break") << "\u00e9\u20ac\r\n" << 0;
    }
    // The text and its UTF-8 bytes give the same convention.
    void detectPlatform()
    {
        QFETCH(QString, text);
        QFETCH(int, platform);
        QCOMPARE(LineEndings::detectPlatform(text), platform);
        QCOMPARE(LineEndings::detectPlatform(QByteArrayView(text.toUtf8())), platform);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pc");
        QTest::addColumn<QString>("unixText");
        QTest::addColumn<QString>("mac");
        QTest::addRow("empty") << "" << "" << "" << "";
        QTest::addRow("no breaks") << "i1 0 1" << "i1 0 1" << "i1 0 1" << "i1 0 1";
        QTest::addRow("leading LF") << "\nabc" << "\r\nabc" << "\nabc" << "\rabc";
        QTest::addRow("two LFs") << "\n\n" << "\r\n\r\n" << "\n\n" << "\r\r";
        QTest::addRow("lone CRs stay for PC") << "a\rb\r" << "a\rb\r" << "a\nb\n" << "a\rb\r";
        QTest::addRow("CR LF and LF") << "a\r\nb\nc" << "a\r\nb\r\nc" << "a\nb\nc" << "a\rb\rc";
        QTest::addRow("all three kinds") << "a\r\nb\nc\rd" << "a\r\nb\r\nc\rd" << "a\nb\nc\nd" << "a\rb\rc\rd";
        QTest::addRow("CR CR LF") << "\r\r\n" << "\r\r\n" << "\n\n" << "\r\r";
        QTest::addRow("LF CR") << "\n\r" << "\r\n\r" << "\n\n" << "\r\r";
        QTest::addRow("characters beyond Latin-1 pass through")
            << QStringLiteral("\u00e9\n\U0001D11E\r\n") << QStringLiteral("\u00e9\r\n\U0001D11E\r\n") << QStringLiteral("\u00e9\n\U0001D11E\n")
            << QStringLiteral("\u00e9\r\U0001D11E\r");
    }
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(QString, pc);
        QFETCH(QString, unixText);
        QFETCH(QString, mac);
        QCOMPARE(toPC(text), pc);
        QCOMPARE(toUnix(text), unixText);
        QCOMPARE(toMac(text), mac);
        // A converted text is already in its convention.
        QCOMPARE(toPC(pc), pc);
        QCOMPARE(toUnix(unixText), unixText);
        QCOMPARE(toMac(mac), mac);
    }

    void macToUnix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("lone CRs") << "a\rb\rc" << "a\nb\nc";
        QTest::addRow("CR LF gives two LFs") << "a\r\nb" << "a\n\nb";
        QTest::addRow("LF stays") << "a\nb" << "a\nb";
        QTest::addRow("empty") << "" << "";
    }
    void macToUnix()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString result = LineEndings::macToUnix(text);
        QCOMPARE(result, expected);
        QCOMPARE(result.size(), text.size());
    }

    void lineBreak_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("lineBreak");
        QTest::addRow("PC") << 0 << "\r\n";
        QTest::addRow("UNIX") << 1 << "\n";
        QTest::addRow("MAC") << 2 << "\r";
        QTest::addRow("unknown code gives PC") << 7 << "\r\n";
    }
    void lineBreak()
    {
        QFETCH(int, platform);
        QFETCH(QString, lineBreak);
        QCOMPARE(LineEndings::lineBreak(platform), lineBreak);
    }
};

QTEST_GUILESS_MAIN(tst_lineendings)
#include "tst_lineendings.moc"
