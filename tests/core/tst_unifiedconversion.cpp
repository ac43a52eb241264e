#include "core/document/lineendings.h"
#include "core/document/unifiedconversion.h"

#include <QtTest>

using LineEndings::LineEnding;

using namespace UnifiedConversion;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/unified/") + name;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_unifiedconversion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unifiedPath_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("unified");
        QTest::addRow("orchestra") << "/music/song.orc" << "/music/song.csd";
        QTest::addRow("score with another extension") << "/music/song.SCORE" << "/music/song.csd";
        QTest::addRow("only the last extension goes") << "/music/a.b.orc" << "/music/a.b.csd";
        QTest::addRow("no extension") << "/music/song" << "/music/song.csd";
        QTest::addRow("a dot in the folder is no extension") << "/my.music/song" << "/my.music/song.csd";
        QTest::addRow("untitled") << "" << "";
    }
    void unifiedPath()
    {
        QFETCH(QString, document);
        QFETCH(QString, unified);
        QCOMPARE(UnifiedConversion::unifiedPath(document), unified);
    }

    // Converting a pair gives the golden unified text, named after the
    // document, with the tag lines in the orchestra file's line breaks.
    void toUnifiedGolden_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<LineEnding>("lineEndings");
        QTest::addRow("PC files") << "song" << LineEnding::PC;
        QTest::addRow("UNIX files") << "linux" << LineEnding::Unix;
    }
    void toUnifiedGolden()
    {
        QFETCH(QString, stem);
        QFETCH(LineEnding, lineEndings);
        QTemporaryDir dir;
        const QString orc = dir.filePath(stem + QStringLiteral(".orc"));
        const QString sco = dir.filePath(stem + QStringLiteral(".sco"));
        QVERIFY(QFile::copy(fixture(stem + QStringLiteral(".orc")), orc));
        QVERIFY(QFile::copy(fixture(stem + QStringLiteral(".sco")), sco));

        bool asked = false;
        UnifiedDocument out;
        QString error;
        const Outcome outcome = toUnified(
            orc, orc, sco,
            [&](const QString &) {
                asked = true;
                return ExistingFileAnswer::Cancel;
            },
            out, error);
        QCOMPARE(outcome, Outcome::Done);
        QVERIFY(error.isEmpty());
        QVERIFY(!asked);
        QCOMPARE(out.path, dir.filePath(stem + QStringLiteral(".csd")));
        QCOMPARE(out.text.toUtf8(), readBytes(fixture(stem + QStringLiteral(".csd"))));
        QCOMPARE(out.lineEndings, lineEndings);
        QCOMPARE(out.encoding, TextEncoding::Utf8);
        QVERIFY(!QFile::exists(out.path)); // nothing is written
    }

    // A unified file of that name on disk is never taken over silently.
    void existingUnifiedFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("named");
        QTest::addRow("replace keeps the name") << int(ExistingFileAnswer::Replace) << int(Outcome::Done) << true;
        QTest::addRow("leave untitled") << int(ExistingFileAnswer::LeaveUntitled) << int(Outcome::Done) << false;
        QTest::addRow("cancel stops") << int(ExistingFileAnswer::Cancel) << int(Outcome::Cancelled) << false;
    }
    void existingUnifiedFile()
    {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString orc = dir.filePath(QStringLiteral("song.orc"));
        const QString sco = dir.filePath(QStringLiteral("song.sco"));
        const QString csd = dir.filePath(QStringLiteral("song.csd"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("song.orc")), orc));
        QVERIFY(QFile::copy(fixture(QStringLiteral("song.sco")), sco));
        writeBytes(csd, "old unified file");

        QString askedFor;
        UnifiedDocument out;
        out.text = QStringLiteral("untouched");
        QString error;
        const Outcome result = toUnified(
            sco, orc, sco,
            [&](const QString &path) {
                askedFor = path;
                return ExistingFileAnswer(answer);
            },
            out, error);
        QCOMPARE(int(result), outcome);
        QCOMPARE(askedFor, csd);
        if (result == Outcome::Done) {
            QCOMPARE(out.path, named ? csd : QString());
            QCOMPARE(out.text.toUtf8(), readBytes(fixture(QStringLiteral("song.csd"))));
        } else {
            QCOMPARE(out.text, QStringLiteral("untouched"));
        }
        QCOMPARE(readBytes(csd), QByteArray("old unified file"));
    }

    // A companion that cannot be read stops the conversion with a message
    // naming it; nothing is given back. A missing one (none found, the
    // choice cancelled) stops it silently.
    void failures_data()
    {
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addRow("no orchestra found") << "" << "song.sco" << int(Outcome::Cancelled) << "";
        QTest::addRow("no score found") << "song.orc" << "" << int(Outcome::Cancelled) << "";
        QTest::addRow("orchestra file gone") << "gone.orc" << "song.sco" << int(Outcome::Failed)
                                             << "Cannot read the orchestra file";
        QTest::addRow("score is a folder") << "song.orc" << "folder" << int(Outcome::Failed)
                                           << "Cannot read the score file";
        QTest::addRow("score is not text") << "song.orc" << "binary.sco" << int(Outcome::Failed)
                                           << "not a text file";
    }
    void failures()
    {
        QFETCH(QString, orchestra);
        QFETCH(QString, score);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QFile::copy(fixture(QStringLiteral("song.orc")), dir.filePath(QStringLiteral("song.orc"))));
        QVERIFY(QFile::copy(fixture(QStringLiteral("song.sco")), dir.filePath(QStringLiteral("song.sco"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        writeBytes(dir.filePath(QStringLiteral("binary.sco")), QByteArray("i1\0\0", 4));
        const auto path = [&](const QString &name) { return name.isEmpty() ? name : dir.filePath(name); };

        UnifiedDocument out;
        out.text = QStringLiteral("untouched");
        QString error;
        QCOMPARE(int(toUnified(dir.filePath(QStringLiteral("song.orc")), path(orchestra), path(score), {}, out,
                               error)),
                 outcome);
        QVERIFY2(message.isEmpty() ? error.isEmpty() : error.contains(message), qPrintable(error));
        QCOMPARE(out.text, QStringLiteral("untouched"));
    }

    void encodingOfTheResult_data()
    {
        QTest::addColumn<QByteArray>("orchestra");
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<int>("encoding");
        QTest::addRow("both Latin-1") << QByteArray("; caf\xe9") << QByteArray("; \xe9") << int(TextEncoding::Latin1);
        QTest::addRow("one UTF-8") << QByteArray("; caf\xe9") << QByteArray("; \xc3\xa9") << int(TextEncoding::Utf8);
        QTest::addRow("ASCII reads as UTF-8") << QByteArray("; a") << QByteArray("; b") << int(TextEncoding::Utf8);
    }
    void encodingOfTheResult()
    {
        QFETCH(QByteArray, orchestra);
        QFETCH(QByteArray, score);
        QFETCH(int, encoding);
        QTemporaryDir dir;
        writeBytes(dir.filePath(QStringLiteral("a.orc")), orchestra);
        writeBytes(dir.filePath(QStringLiteral("a.sco")), score);
        UnifiedDocument out;
        QString error;
        QCOMPARE(toUnified(dir.filePath(QStringLiteral("a.orc")), dir.filePath(QStringLiteral("a.orc")),
                           dir.filePath(QStringLiteral("a.sco")), {}, out, error),
                 Outcome::Done);
        QCOMPARE(int(out.encoding), encoding);
        QVERIFY(out.text.contains(QStringLiteral("caf\u00e9")) || !orchestra.contains('\xe9'));
    }

    void splitUnified_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("score");
        QTest::addRow("both sections") << "<CsInstruments>\r\ninstr 1\r\n</CsInstruments>\r\n<CsScore>\r\ni1\r\n</CsScore>"
                                       << "\r\ninstr 1\r\n" << "\r\ni1\r\n";
        QTest::addRow("missing score section") << "<CsInstruments>\nx\n</CsInstruments>" << "\nx\n" << "";
        QTest::addRow("score tag in another case") << "<CsInstruments>\nx\n</CsInstruments>\n<csscore>\ny\n</csscore>"
                                                   << "\nx\n" << "";
        QTest::addRow("score tag with attributes")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore bin=\"csbeats\">\ni1 m1 b1 q\n</CsScore>" << "\nx\n"
            << "\ni1 m1 b1 q\n";
        QTest::addRow("a tag counts only at the start of its line")
            << "<CsInstruments>\nS1 = \"</CsInstruments>\"\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>"
            << "\nS1 = \"</CsInstruments>\"\n" << "\ni1\n";
        const QString quoted = QString::fromUtf8(readBytes(fixture(QStringLiteral("quoted.csd"))));
        const qsizetype body = quoted.indexOf(QStringLiteral("<CsInstruments>")) + 15;
        QTest::addRow("tags in a {{ }} string and a block comment")
            << quoted << quoted.mid(body, quoted.lastIndexOf(QStringLiteral("</CsInstruments>")) - body)
            << "\ni1 0 0.2\n";
    }
    void splitUnified()
    {
        QFETCH(QString, text);
        QFETCH(QString, orchestra);
        QFETCH(QString, score);
        const OrchestraScorePair pair = UnifiedConversion::splitUnified(text);
        QCOMPARE(pair.orchestra, orchestra);
        QCOMPARE(pair.score, score);
    }

    // A section tag that says more than a pair holds stops the conversion
    // to a pair, with a sentence that says why.
    void pairProblem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::addRow("score made by a program")
            << QString::fromUtf8(readBytes(fixture(QStringLiteral("csbeats.csd"))))
            << "The score of piece.csd is made by the program csbeats when Csound runs it "
               "(<CsScore bin=\"csbeats\">): an Orchestra/Score pair cannot hold that. Nothing was written.";
        QTest::addRow("other attributes")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore a=\"1\">\ni1\n</CsScore>\n"
            << "The tag <CsScore a=\"1\"> of piece.csd says what an Orchestra/Score pair cannot hold. "
               "Nothing was written.";
        QTest::addRow("plain tags") << QString::fromUtf8(readBytes(fixture(QStringLiteral("keeps.csd")))) << "";
        QTest::addRow("attributes in a string are no tag")
            << "<CsInstruments>\nS = {{\n<CsScore bin=\"x\">\n}}\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>\n"
            << "";
    }
    void pairProblem()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(UnifiedConversion::pairProblem(text, QStringLiteral("piece.csd")), problem);
    }

    // There and back: the orchestra gains one line break at each end.
    void roundTrip()
    {
        const QString orchestra = QString::fromUtf8(readBytes(fixture(QStringLiteral("song.orc"))));
        const QString score = QString::fromUtf8(readBytes(fixture(QStringLiteral("song.sco"))));
        const OrchestraScorePair pair = UnifiedConversion::splitUnified(unifiedText(orchestra, score, QStringLiteral("\r\n")));
        QCOMPARE(pair.orchestra, QStringLiteral("\r\n") + orchestra + QStringLiteral("\r\n"));
        QCOMPARE(pair.score, QStringLiteral("\r\n") + score + QStringLiteral("\r\n"));
    }
};

QTEST_APPLESS_MAIN(tst_unifiedconversion)
#include "tst_unifiedconversion.moc"
