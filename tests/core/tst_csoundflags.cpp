// The Csound flags list the program carries: its 56 flags as the flag menus
// insert them and as the flag picker splits them, and the reading of texts
// of other shapes.
#include "core/csound/csoundflags.h"

#include <QTemporaryDir>
#include <QtTest>

// Loads the flags list once into m_flags, and the later tests read it without reloading.
// aMissingListIsAFailure loads into a list of its own, so m_flags is left as it was.
class tst_csoundflags : public QObject
{
    Q_OBJECT

    QList<CsoundFlag> m_flags;

private Q_SLOTS:
    // QtTest runs this before every other slot. If loading fails, the test stops here with the
    // loader's error text, and QtTest skips the remaining tests.
    void initTestCase()
    {
        CsoundFlags::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/flags.txt"));
        QString error;
        QVERIFY2(CsoundFlags::load(m_flags, &error), qPrintable(error));
    }

    void theListHoldsEveryFlagInOrder()
    {
        // The entries are the text before each tab, as the menus insert it: a flag and its
        // placeholder joined by one blank. Padded entries such as "-+O    " keep their blanks
        // here, although the row tests show that padding dropped once the entry is split into flag
        // and placeholder.
        const QStringList expected{
            "-U unam", "-C", "-I", "-n", "-i fnam", "-o fnam", "-b N", "-B N", "-A", "-W", "-J", "-h", "-c", "-a",
            "-8", "-u", "-s", "-l", "-f", "-r N", "-k N", "-K", "-v", "-m N", "-d", "-g", "-G", "-x fnam", "-t N",
            "-t 0", "-L dnam", "-M dnam", "-F fnam", "-R", "-H#", "-N", "-T", "-D", "-z", "-Z", "-- fnam",
            "-+j num", "-+J num", "-+K num", "-+q num", "-+p num", "-+O    ", "-+e    ", "-+y    ", "-+Q num",
            "-+Y    ", "-+*    ", "-+/ fnam", "-+X num", "-+C num", "-+S num"};
        QStringList entries;
        for (const CsoundFlag &f : std::as_const(m_flags)) {
            entries << f.entry;
            // Every description must be non-empty. The entry is passed as the failure message, so
            // a failure names the row that broke.
            QVERIFY2(!f.description.isEmpty(), qPrintable(f.entry));
            QVERIFY(!f.description.contains(QLatin1Char('\t')));
            // A description may keep neither the separating tab nor any CR or LF left over from
            // the CRLF line ends.
            QVERIFY(!f.description.contains(QLatin1Char('\r')) && !f.description.contains(QLatin1Char('\n')));
        }
        // Comparing the two lists checks count and order together: all 56 entries, in file order.
        QCOMPARE(entries, expected);
    }

    void rowsAsCarried_data()
    {
        QTest::addColumn<int>("entry"); // 1-based, as the list numbers them
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("description");
        // The file's first byte is a blank, yet the first flag still starts at its dash.
        QTest::addRow("first: no leading blank") << 1 << "-U" << "unam" << "run utility program unam";
        QTest::addRow("message level") << 24 << "-m" << "N"
                                       << "tty message level. Sum of: 1=note amps, 2=out-of-range msg, 4=warnings";
        QTest::addRow("literal value") << 30 << "-t" << "0"
                                       << "use score,srt for sorted score rather than a temporary";
        QTest::addRow("log file") << 41 << "--" << "fnam" << "log output to file";
        // Only the tab and the line end are cut away, so a blank at the end of a description
        // stays.
        QTest::addRow("trailing blank kept") << 44 << "-+K" << "num"
                                             << "enable MIDI IN. 'num' (optional) = MIDI IN port device id number ";
        // Blanks padding the flag give an empty placeholder, not a placeholder made of blanks.
        QTest::addRow("padded flag, no value") << 47 << "-+O" << ""
                                               << "suppress all console text output for better realtime performance";
        // When the entry holds no blank, the whole entry is the flag.
        QTest::addRow("no blank at all") << 35 << "-H#" << "" << "print a heartbeat (style 1, 2 or 3) at each soundfile write";
        // The last line has no CRLF after it, and its description still arrives whole.
        QTest::addRow("last line, no line break")
            << 56 << "-+S" << "num" << "enable DirectSound secondary buffer audio out (num is optional)";
        QTest::addRow("wav") << 10 << "-W" << "" << "create a WAV format output soundfile";
        QTest::addRow("output") << 6 << "-o" << "fnam" << "sound output filename";
    }
    void rowsAsCarried()
    {
        QFETCH(int, entry);
        QFETCH(QString, flag);
        QFETCH(QString, placeholder);
        QFETCH(QString, description);
        // The 1-based entry column maps to index entry - 1. at() asserts in debug builds if the
        // list is shorter than that.
        const CsoundFlag &f = m_flags.at(entry - 1);
        QCOMPARE(f.flag, flag);
        QCOMPARE(f.placeholder, placeholder);
        QCOMPARE(f.description, description);
    }

    // Checks the raw bytes the parser depends on: a leading blank, 55 CRLF line ends for 56 lines,
    // no line break after the last line, and ASCII only.
    void theFileIsCarriedInItsForm()
    {
        QFile file(CsoundFlags::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(" -U unam\t"));
        QCOMPARE(bytes.count("\r\n"), 55);
        // An LF count equal to the CRLF count means no line ends in a bare LF.
        QCOMPARE(bytes.count('\n'), 55);
        QVERIFY(!bytes.endsWith('\n'));
        // Casting to uchar makes bytes above 127 compare as large numbers rather than negative
        // ones.
        for (char c : bytes)
            QVERIFY(uchar(c) < 128);
    }

    void textsOfOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("descriptions");
        // The length argument keeps the two NUL bytes that the C-string constructor would stop at.
        // The text is 15 bytes plus 2 NULs, 17 in all, and parsing must end at the first NUL.
        QTest::addRow("NUL bytes end the text") << QByteArray(" -a\tone\r\n-b\ttwo\0\0", 17) << QStringList{"-a", "-b"}
                                                << QStringList{"one", "two"};
        QTest::addRow("LF only") << QByteArray(" -a\tone\n-b\ttwo") << QStringList{"-a", "-b"}
                                 << QStringList{"one", "two"};
        // Only a leading blank is dropped. Without one, the dash stays part of the entry.
        QTest::addRow("no leading blank keeps the first character")
            << QByteArray("-a\tone") << QStringList{"-a"} << QStringList{"one"};
        QTest::addRow("blanks and tabs after the tab are skipped")
            << QByteArray(" -a\t \t one") << QStringList{"-a"} << QStringList{"one"};
        // The blank line between the two CRLFs gives no flag. "-b", which has no tab, becomes a
        // flag with an empty description.
        QTest::addRow("empty lines skipped, a line without tab kept")
            << QByteArray(" -a\tone\r\n\r\n-b") << QStringList{"-a", "-b"} << QStringList{"one", ""};
        QTest::addRow("empty text") << QByteArray() << QStringList{} << QStringList{};
    }
    void textsOfOtherShapes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, descriptions);
        QStringList gotEntries, gotDescriptions;
        // The temporary list returned by parse lives for the whole loop.
        for (const CsoundFlag &f : CsoundFlags::parse(text)) {
            gotEntries << f.entry;
            gotDescriptions << f.description;
        }
        QCOMPARE(gotEntries, entries);
        QCOMPARE(gotDescriptions, descriptions);
    }

    void aMissingListIsAFailure()
    {
        QTemporaryDir dir;
        CsoundFlags::setFilePath(dir.filePath(QStringLiteral("missing.txt")));
        // Starting with one default flag lets isEmpty prove that a failed load clears the list.
        QList<CsoundFlag> flags{CsoundFlag()};
        QString error;
        QVERIFY(!CsoundFlags::load(flags, &error));
        QVERIFY(flags.isEmpty());
        QVERIFY(!error.isEmpty());
        // The file path is static state that every test shares, so it is put back for any test
        // that runs after this one.
        CsoundFlags::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/flags.txt"));
    }
};

// Generates main, which runs the private slots in declaration order, with initTestCase first.
QTEST_MAIN(tst_csoundflags)
#include "tst_csoundflags.moc"
