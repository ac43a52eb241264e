/*
 * Tests the LineEndings helpers and the Document's line-ending property. The data slots feed rows
 * to their test slots: the name of each convention, the convention found from a text or its bytes,
 * conversion of a text to PC, UNIX or MAC breaks, and the break string for each convention.
 * LineEnding serves as a QTest column, a signal argument and a QVariant payload, so it must be a
 * registered metatype. The last signal test checks that setting the same convention twice reaches
 * listeners only once, on direct and on queued connections alike.
 */
#include "core/document/document.h"
#include "core/base/lineendings.h"

#include <QtTest>

using LineEndings::LineEnding;

using namespace LineEndings;

class tst_lineendings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void platformName_data()
    {
        QTest::addColumn<LineEnding>("convention");
        QTest::addColumn<QString>("name");
        QTest::addRow("PC") << LineEnding::PC << "PC";
        QTest::addRow("UNIX") << LineEnding::Unix << "UNIX";
        QTest::addRow("MAC") << LineEnding::Mac << "MAC";
        // Values outside the three conventions have no name.
        QTest::addRow("3 has no name") << LineEnding(3) << "";
        QTest::addRow("4 has no name") << LineEnding(4) << "";
        QTest::addRow("5 has no name") << LineEnding(5) << "";
        QTest::addRow("255 has no name") << LineEnding(255) << "";
    }
    void platformName()
    {
        QFETCH(LineEnding, convention);
        QFETCH(QString, name);
        QCOMPARE(LineEndings::platformName(convention), name);
    }

    void detectPlatform_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEnding>("platform");
        // The first line break decides, the last character too; a text
        // without one takes UNIX, the system's own convention.
        QTest::addRow("empty text") << "" << LineEnding::Unix;
        QTest::addRow("no line break") << "i1 0 1" << LineEnding::Unix;
        QTest::addRow("one character LF") << "\n" << LineEnding::Unix;
        QTest::addRow("one character CR") << "\r" << LineEnding::Mac;
        QTest::addRow("only break is the last LF") << "instr 1\n" << LineEnding::Unix;
        QTest::addRow("only break is the last CR") << "abc\r" << LineEnding::Mac;
        QTest::addRow("last LF with one more character") << "abc\nx" << LineEnding::Unix;
        QTest::addRow("last CR with one more character") << "abc\rx" << LineEnding::Mac;
        QTest::addRow("CR LF at the end") << "abc\r\n" << LineEnding::PC;
        QTest::addRow("UNIX") << "a\nb\nc" << LineEnding::Unix;
        // Only the first break counts, so the later lone LF does not change PC.
        QTest::addRow("first CR LF then LF") << "a\r\nb\nc\n" << LineEnding::PC;
        // The first CR has no LF after it, which makes the text MAC despite the CR LF that
        // follows.
        QTest::addRow("first lone CR then CR LF") << "a\rb\r\nc" << LineEnding::Mac;
        QTest::addRow("first LF then CR") << "a\nb\rc" << LineEnding::Unix;
        QTest::addRow("LF CR pair is UNIX") << "\n\r" << LineEnding::Unix;
        // The first CR is followed by another CR rather than LF, so it is a lone CR and the text
        // is MAC.
        QTest::addRow("CR CR LF is MAC") << "\r\r\n" << LineEnding::Mac;
        // In UTF-8 the two characters take five bytes, so the byte version must find the break at
        // byte 5 instead of character 2.
        QTest::addRow("characters beyond ASCII before the break") << "\u00e9\u20ac\r\n" << LineEnding::PC;
    }
    // The text and its UTF-8 bytes give the same convention.
    void detectPlatform()
    {
        QFETCH(QString, text);
        QFETCH(LineEnding, platform);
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
        // Conversion to PC turns only bare LFs into CR LF; a lone CR is neither an LF nor part of
        // a pair, so it stays.
        QTest::addRow("lone CRs stay for PC") << "a\rb\r" << "a\rb\r" << "a\nb\n" << "a\rb\r";
        QTest::addRow("CR LF and LF") << "a\r\nb\nc" << "a\r\nb\r\nc" << "a\nb\nc" << "a\rb\rc";
        QTest::addRow("all three kinds") << "a\r\nb\nc\rd" << "a\r\nb\r\nc\rd" << "a\nb\nc\nd" << "a\rb\rc\rd";
        // The first CR stands alone and the CR LF after it is one break, giving two breaks in
        // every convention.
        QTest::addRow("CR CR LF") << "\r\r\n" << "\r\r\n" << "\n\n" << "\r\r";
        // The LF becomes CR LF for PC, and the trailing CR, not followed by LF, stays a lone CR.
        QTest::addRow("LF CR") << "\n\r" << "\r\n\r" << "\n\n" << "\r\r";
        // U+1D11E is a surrogate pair in a QString, so this row checks that conversion never
        // splits or alters the two halves.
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

    // A MAC text's breaks become LF; a CR LF pair is one break, so a text
    // whose first break is a stray CR and whose others are CR LF keeps its
    // lines. The bytes of a text convert the same way.
    void macToUnix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("lone CRs") << "a\rb\rc" << "a\nb\nc";
        QTest::addRow("CR LF is one break") << "a\r\nb" << "a\nb";
        QTest::addRow("a stray CR first, CR LF after") << "a\rb\r\nc\r\nd\r\n" << "a\nb\nc\nd\n";
        // The first CR of the CR CR LF stands alone and the CR LF is one break, so two LFs result.
        QTest::addRow("CR CR LF is two breaks") << "a\rb\r\r\nc" << "a\nb\n\nc";
        QTest::addRow("CR at the very end") << "a\rb\r" << "a\nb\n";
        QTest::addRow("LF stays") << "a\nb" << "a\nb";
        QTest::addRow("empty") << "" << "";
    }
    void macToUnix()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LineEndings::macToUnix(text), expected);
        // Every row is ASCII, so toLatin1 keeps the text exactly and the byte overload must give
        // the same result.
        QCOMPARE(LineEndings::macToUnix(text.toLatin1()), expected.toLatin1());
        // The same as the conversion to UNIX.
        QCOMPARE(LineEndings::toUnix(text), expected);
    }

    // A document's convention reaches its listeners as the convention
    // itself, whether the signal is delivered at once or queued.
    void conventionTravelsThroughSignals()
    {
        Document document;
        // A new Document starts with UNIX line endings.
        QCOMPARE(document.lineEndings(), LineEnding::Unix);
        QList<LineEnding> direct;
        QList<LineEnding> queued;
        // Sender and receiver share a thread, so this connection runs the lambda at once, inside
        // setLineEndings.
        connect(&document, &Document::lineEndingsChanged, this, [&](LineEnding convention) { direct << convention; });
        connect(&document, &Document::lineEndingsChanged, this,
                [&](LineEnding convention) { queued << convention; }, Qt::QueuedConnection);
        QSignalSpy spy(&document, &Document::lineEndingsChanged);
        document.setLineEndings(LineEnding::Mac);
        // Setting the convention it already has must not emit, so the listeners see Mac once and
        // then PC.
        document.setLineEndings(LineEnding::Mac);
        document.setLineEndings(LineEnding::PC);
        QCOMPARE(direct, (QList<LineEnding>{LineEnding::Mac, LineEnding::PC}));
        // The queued calls run only when the event loop turns, which QTRY_COMPARE_WITH_TIMEOUT
        // does while it waits up to 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(queued, (QList<LineEnding>{LineEnding::Mac, LineEnding::PC}), 5000);
        QCOMPARE(spy.size(), 2);
        // The spy keeps each argument as a QVariant, and value<LineEnding>() gets the convention
        // back.
        QCOMPARE(spy.at(1).at(0).value<LineEnding>(), LineEnding::PC);
    }

    void lineBreak_data()
    {
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("lineBreak");
        QTest::addRow("PC") << LineEnding::PC << "\r\n";
        QTest::addRow("UNIX") << LineEnding::Unix << "\n";
        QTest::addRow("MAC") << LineEnding::Mac << "\r";
        // A value outside the three conventions falls back to the PC break.
        QTest::addRow("a value outside the conventions gives PC") << LineEnding(7) << "\r\n";
    }
    void lineBreak()
    {
        QFETCH(LineEnding, platform);
        QFETCH(QString, lineBreak);
        QCOMPARE(LineEndings::lineBreak(platform), lineBreak);
    }
};

QTEST_GUILESS_MAIN(tst_lineendings)
#include "tst_lineendings.moc"
