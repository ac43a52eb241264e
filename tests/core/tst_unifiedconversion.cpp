/*
 * Checks UnifiedConversion, which turns an orchestra and score pair into a unified document and
 * splits a unified text back into those two sections, along with the DocumentIo load and save
 * around it. Fixture files under the source tree give the inputs and expected bytes, and each slot
 * works in its own QTemporaryDir. toUnified takes the document path, the two companion paths and a
 * callback, then fills a UnifiedDocument and an error string and returns an Outcome. The callback
 * is asked only when a unified file of that name exists; it gets the path and what a replace would
 * lose, and returns an ExistingFileAnswer. throughPair chains the whole way from a unified file to
 * a pair and back, so the round-trip slots can compare bytes, and the rendering slots check with
 * csound that the samples stay the same.
 */
#include "core/base/lineendings.h"
#include "core/document/documentio.h"
#include "core/document/unifiedconversion.h"
#include "csoundrender.h"
#include "filebytes.h"
#include "needs.h"

#include <QRegularExpression>
#include <QtTest>

using LineEndings::LineEnding;

using namespace UnifiedConversion;

namespace {

QString fixture(const QString &name)
{
    // KANTREL_SOURCE_DIR is joined to the folder as adjacent string literals, so fixtures are read
    // from the source tree rather than the build folder.
    return QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/unified/") + name;
}

// The unified file at csd taken to orc and sco as the conversion to a
// pair writes them, then back over csd: the text of the new document.
QString throughPair(const QString &csd, const QString &orc, const QString &sco, TextEncoding *encoding = nullptr)
{
    // Each failure returns a sentence instead of failing, so the caller's QCOMPARE shows what went
    // wrong in place of the expected text.
    LoadedText loaded;
    QString error;
    if (!DocumentIo::loadDocumentFile(csd, loaded, error))
        return QStringLiteral("cannot load: ") + error;
    // A file that pairProblem refuses never reaches a pair.
    if (!pairProblem(loaded.text, csd).isEmpty())
        return QStringLiteral("no pair");
    const OrchestraScorePair pair = splitUnified(loaded.text);
    // Both companions are written in the encoding the unified file was read in, so a Latin-1 file
    // gives Latin-1 companions.
    if (!DocumentIo::saveDocumentFile(orc, pair.orchestra, loaded.encoding, error)
        || !DocumentIo::saveDocumentFile(sco, pair.score, loaded.encoding, error))
        return QStringLiteral("cannot save: ") + error;
    UnifiedDocument out;
    // Starts non-empty: if the callback is never called, throughPair reports "lost: not asked", so
    // a unified file must already exist at csd to merge into.
    QString lost = QStringLiteral("not asked");
    // The document and the orchestra are the same path, so the result is named after the orchestra
    // with a .csd extension, and that name must be csd itself.
    if (toUnified(orc, orc, sco,
                  [&](const QString &, const QString &what) {
                      lost = what;
                      // Replace merges the pair into the existing csd; any non-empty loss text
                      // makes the round trip fail.
                      return ExistingFileAnswer::Replace;
                  },
                  out, error)
        != Outcome::Done)
        return QStringLiteral("not converted: ") + error;
    if (!lost.isEmpty())
        return QStringLiteral("lost: ") + lost;
    if (out.path != csd)
        return QStringLiteral("named ") + out.path;
    // The encoding is handed back so the caller can turn the text into the same bytes a save would
    // write.
    if (encoding)
        *encoding = out.encoding;
    return out.text;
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
        // Only the last extension is swapped for .csd, whatever its letter case or length.
        QTest::addRow("score with another extension") << "/music/song.SCORE" << "/music/song.csd";
        QTest::addRow("only the last extension goes") << "/music/a.b.orc" << "/music/a.b.csd";
        QTest::addRow("no extension") << "/music/song" << "/music/song.csd";
        QTest::addRow("a dot in the folder is no extension") << "/my.music/song" << "/my.music/song.csd";
        // An untitled document has no unified path either.
        QTest::addRow("untitled") << "" << "";
    }
    void unifiedPath()
    {
        QFETCH(QString, document);
        QFETCH(QString, unified);
        QCOMPARE(UnifiedConversion::unifiedPath(document), unified);
    }

    // The way back from a pair goes to the unified file it came from,
    // whatever the letter case of that file's extension; the lower-case
    // name where there is one, or none at all.
    void unifiedPathBeside_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("unified");
        // With no unified file beside the pair, the lower-case name is given.
        QTest::addRow("none") << QStringList() << "DNB1.csd";
        QTest::addRow("the lower-case name") << QStringList{"DNB1.csd"} << "DNB1.csd";
        QTest::addRow("an upper-case extension") << QStringList{"DNB1.CSD"} << "DNB1.CSD";
        QTest::addRow("a mixed-case extension") << QStringList{"DNB1.Csd"} << "DNB1.Csd";
        QTest::addRow("the lower-case name first") << QStringList{"DNB1.CSD", "DNB1.csd"} << "DNB1.csd";
        // "DNB1.CSD" comes before "DNB1.cSd" by name, since 'C' sorts before 'c'.
        QTest::addRow("of several, the first by name") << QStringList{"DNB1.cSd", "DNB1.CSD"} << "DNB1.CSD";
        // The stem must match exactly, so "dnb1.CSD" and "DNB10.CSD" are other files.
        QTest::addRow("another name is another file") << QStringList{"dnb1.CSD", "DNB10.CSD"} << "DNB1.csd";
        // A trailing slash in the list makes a folder of that name, which is passed over.
        QTest::addRow("a folder is no file") << QStringList{"DNB1.CSD/"} << "DNB1.csd";
    }
    void unifiedPathBeside()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, unified);
        QTemporaryDir dir;
        for (const QString &name : std::as_const(files)) {
            // Names ending in '/' become folders; every other name becomes a file holding the same
            // small unified text.
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
            else
                QVERIFY(writeBytes(dir.filePath(name), "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));
        }
        // Only the orchestra path of the pair is given; the files in the folder decide the name
        // that comes back.
        QCOMPARE(UnifiedConversion::unifiedPathBeside(dir.filePath(QStringLiteral("DNB1.orc"))), dir.filePath(unified));
    }

    // The NULs that pad an orchestra or a score belong to its file: none of
    // them reaches the unified text, new or merged into the unified file
    // beside the pair, which opens again as text.
    void paddingStaysInItsFile_data()
    {
        QTest::addColumn<QByteArray>("orchestra");
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<QString>("plainOrchestra");
        QTest::addColumn<bool>("existing");
        const QByteArray orc = "instr 1\nendin\n";
        const QByteArray sco = "i1 0 1\n";
        // Sixteen NUL bytes are put before or after a part; the second row instead puts 84 of them
        // before a final break.
        const QByteArray pad(16, '\0');
        for (const bool existing : {false, true}) {
            const char *into = existing ? "into the unified file" : "a new unified text";
            // QString(orc) decodes the bytes, so plainOrchestra is the text the orchestra must
            // still hold once the NULs are gone.
            QTest::addRow("%s: NULs before the score", into) << orc << pad + sco << QString(orc) << existing;
            QTest::addRow("%s: NULs and a line break after the score", into)
                << orc << sco + QByteArray(84, '\0') + "\n" << QString(orc) << existing;
            QTest::addRow("%s: NULs before the orchestra", into) << pad + orc << sco << QString(orc) << existing;
            // Here the orchestra has no last line break, so only "instr 1\nendin" must survive.
            QTest::addRow("%s: NULs after the orchestra's last line", into)
                << QByteArray("instr 1\nendin") + pad << sco << "instr 1\nendin" << existing;
            QTest::addRow("%s: both files padded at both ends", into)
                << pad + orc + pad + "\r\n \0" << pad + sco + pad << QString(orc) << existing;
        }
    }
    void paddingStaysInItsFile()
    {
        QFETCH(QByteArray, orchestra);
        QFETCH(QByteArray, score);
        QFETCH(QString, plainOrchestra);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString orc = dir.filePath(QStringLiteral("piece.orc"));
        const QString sco = dir.filePath(QStringLiteral("piece.sco"));
        const QString csd = dir.filePath(QStringLiteral("piece.csd"));
        QVERIFY(writeBytes(orc, orchestra));
        QVERIFY(writeBytes(sco, score));
        // The existing rows merge into a copy of keeps.csd, so the callback is asked and answers
        // Replace.
        if (existing)
            QVERIFY(writeBytes(csd, readBytes(fixture(QStringLiteral("keeps.csd")))));
        UnifiedDocument out;
        QString error;
        QCOMPARE(toUnified(orc, orc, sco, [](const QString &, const QString &) { return ExistingFileAnswer::Replace; },
                           out, error),
                 Outcome::Done);
        // No NUL from either file may reach the unified text.
        QVERIFY2(!out.text.contains(QChar(0)), qPrintable(out.text));
        // Splitting the result shows which section each part's text went to.
        const OrchestraScorePair pair = UnifiedConversion::splitUnified(out.text);
        QVERIFY2(pair.orchestra.contains(plainOrchestra), qPrintable(pair.orchestra));
        QVERIFY2(pair.score.contains(QStringLiteral("i1 0 1\n")), qPrintable(pair.score));
        // With no unified file beside the pair, the result is exactly the unified text of the
        // plain parts with LF breaks.
        if (!existing)
            QCOMPARE(out.text, unifiedText(plainOrchestra, QStringLiteral("i1 0 1\n"), QStringLiteral("\n")));
        // Saving the result and loading it again shows it still reads as text.
        QVERIFY2(DocumentIo::saveDocumentFile(csd, out.text, out.encoding, error), qPrintable(error));
        LoadedText again;
        QVERIFY2(DocumentIo::loadDocumentFile(csd, again, error), qPrintable(error));
    }

    // Converting a pair gives the golden unified text, named after the
    // document, with the tag lines in the orchestra file's line breaks.
    void toUnifiedGolden_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<LineEnding>("lineEndings");
        // The fixture stem decides the line breaks: the "song" files use PC breaks and the "linux"
        // files use UNIX breaks.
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

        // No unified file exists in the fresh folder, so the callback must not run; if it did,
        // Cancel would also stop the conversion.
        bool asked = false;
        UnifiedDocument out;
        QString error;
        const Outcome outcome = toUnified(
            orc, orc, sco,
            [&](const QString &, const QString &) {
                asked = true;
                return ExistingFileAnswer::Cancel;
            },
            out, error);
        QCOMPARE(outcome, Outcome::Done);
        QVERIFY(error.isEmpty());
        QVERIFY(!asked);
        QCOMPARE(out.path, dir.filePath(stem + QStringLiteral(".csd")));
        // The text is compared as UTF-8 bytes with the golden fixture, so every line break must
        // match.
        QCOMPARE(out.text.toUtf8(), readBytes(fixture(stem + QStringLiteral(".csd"))));
        QCOMPARE(out.lineEndings, lineEndings);
        QCOMPARE(out.encoding, TextEncoding::Utf8);
        // toUnified only fills out, and writing the file is left to the caller.
        QVERIFY(!QFile::exists(out.path)); // nothing is written
    }

    // A unified file of that name on disk is never taken over silently.
    void existingUnifiedFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("named");
        // Replace keeps the unified path, LeaveUntitled gives an empty one, and Cancel stops with
        // Cancelled.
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
        QVERIFY(writeBytes(csd, "old unified file"));

        QString askedFor;
        QString lostText;
        UnifiedDocument out;
        // A marker text that a cancelled conversion must leave as it was.
        out.text = QStringLiteral("untouched");
        QString error;
        // The document given here is the score, yet the unified name still comes out as song.csd
        // beside it.
        const Outcome result = toUnified(
            sco, orc, sco,
            [&](const QString &path, const QString &lost) {
                askedFor = path;
                lostText = lost;
                return ExistingFileAnswer(answer);
            },
            out, error);
        // The answer decides the outcome, and in every row the question is asked about the csd
        // beside the document.
        QCOMPARE(int(result), outcome);
        QCOMPARE(askedFor, csd);
        // A file with no sections to keep is lost whole, and the user is told.
        QVERIFY2(lostText.startsWith(QStringLiteral("its text")), qPrintable(lostText));
        if (result == Outcome::Done) {
            QCOMPARE(out.path, named ? csd : QString());
            QCOMPARE(out.text.toUtf8(), readBytes(fixture(QStringLiteral("song.csd"))));
        } else {
            QCOMPARE(out.text, QStringLiteral("untouched"));
        }
        // Whatever the answer, the old file on disk is left untouched.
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
        // An empty path stands for a companion that was not found; the result is Cancelled with no
        // message.
        QTest::addRow("no orchestra found") << "" << "song.sco" << int(Outcome::Cancelled) << "";
        QTest::addRow("no score found") << "song.orc" << "" << int(Outcome::Cancelled) << "";
        QTest::addRow("orchestra file gone") << "gone.orc" << "song.sco" << int(Outcome::Failed)
                                             << "Cannot read the orchestra file";
        QTest::addRow("score is a folder") << "song.orc" << "folder" << int(Outcome::Failed)
                                           << "Cannot read the score file";
        // binary.sco gets 16 bytes with NULs among them, which the loader refuses as not text.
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
        // The explicit length 16 keeps the bytes after the embedded NULs, where a plain char
        // string would end.
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("binary.sco")), QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)));
        // An empty name stays empty, so rows for a missing companion pass an empty path rather
        // than the folder's path.
        const auto path = [&](const QString &name) { return name.isEmpty() ? name : dir.filePath(name); };

        UnifiedDocument out;
        out.text = QStringLiteral("untouched");
        QString error;
        // There is no song.csd in the folder, so no callback is needed and an empty one is passed.
        QCOMPARE(int(toUnified(dir.filePath(QStringLiteral("song.orc")), path(orchestra), path(score), {}, out,
                               error)),
                 outcome);
        // An empty expected message means the error must be empty too; otherwise the error must
        // contain the message.
        QVERIFY2(message.isEmpty() ? error.isEmpty() : error.contains(message), qPrintable(error));
        QCOMPARE(out.text, QStringLiteral("untouched"));
    }

    void encodingOfTheResult_data()
    {
        QTest::addColumn<QByteArray>("orchestra");
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<int>("encoding");
        // A lone 0xE9 is not valid UTF-8, so both parts read as Latin-1 and so does the result.
        QTest::addRow("both Latin-1") << QByteArray("; caf\xe9") << QByteArray("; \xe9") << int(TextEncoding::Latin1);
        // One valid UTF-8 part makes the result UTF-8, even though the orchestra here is Latin-1.
        QTest::addRow("one UTF-8") << QByteArray("; caf\xe9") << QByteArray("; \xc3\xa9") << int(TextEncoding::Utf8);
        // Text that is plain ASCII reads as UTF-8 when nothing says otherwise.
        QTest::addRow("ASCII reads as UTF-8") << QByteArray("; a") << QByteArray("; b") << int(TextEncoding::Utf8);
        // ASCII is written alike in both: it goes with a Latin-1 part.
        QTest::addRow("Latin-1 orchestra, ASCII score") << QByteArray("; caf\xe9") << QByteArray("i1 0 1")
                                                        << int(TextEncoding::Latin1);
        QTest::addRow("ASCII orchestra, Latin-1 score") << QByteArray("instr 1") << QByteArray("; \xe9")
                                                        << int(TextEncoding::Latin1);
    }
    void encodingOfTheResult()
    {
        QFETCH(QByteArray, orchestra);
        QFETCH(QByteArray, score);
        QFETCH(int, encoding);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("a.orc")), orchestra));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("a.sco")), score));
        UnifiedDocument out;
        QString error;
        // Passing the same path as document and orchestra names the result a.csd.
        QCOMPARE(toUnified(dir.filePath(QStringLiteral("a.orc")), dir.filePath(QStringLiteral("a.orc")),
                           dir.filePath(QStringLiteral("a.sco")), {}, out, error),
                 Outcome::Done);
        QCOMPARE(int(out.encoding), encoding);
        // Where the orchestra holds é, the result must hold it decoded as "café", whichever
        // encoding it came in.
        QVERIFY(out.text.contains(QStringLiteral("caf\u00e9")) || !orchestra.contains('\xe9'));
    }

    void splitUnified_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("score");
        QTest::addRow("both sections") << "<CsInstruments>\r\ninstr 1\r\n</CsInstruments>\r\n<CsScore>\r\ni1\r\n</CsScore>"
                                       << "\r\ninstr 1\r\n" << "\r\ni1\r\n";
        // A missing section gives an empty string.
        QTest::addRow("missing score section") << "<CsInstruments>\nx\n</CsInstruments>" << "\nx\n" << "";
        // Lower-case tags are not the score tag, so the score comes back empty.
        QTest::addRow("score tag in another case") << "<CsInstruments>\nx\n</CsInstruments>\n<csscore>\ny\n</csscore>"
                                                   << "\nx\n" << "";
        // Attributes on the score tag still let splitUnified find its content.
        QTest::addRow("score tag with attributes")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore bin=\"csbeats\">\ni1 m1 b1 q\n</CsScore>" << "\nx\n"
            << "\ni1 m1 b1 q\n";
        // The closing tag inside the string is not at its line's start, so the orchestra runs on
        // to the next closing tag.
        QTest::addRow("a tag counts only at the start of its line")
            << "<CsInstruments>\nS1 = \"</CsInstruments>\"\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>"
            << "\nS1 = \"</CsInstruments>\"\n" << "\ni1\n";
        const QString quoted = QString::fromUtf8(readBytes(fixture(QStringLiteral("quoted.csd"))));
        // 15 is the length of "<CsInstruments>", so body is the index just past the opening tag;
        // the expected orchestra runs from there to the last closing tag.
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
        // Each sentence names the file by the name passed to pairProblem, here piece.csd.
        QTest::addRow("score made by a program")
            << QString::fromUtf8(readBytes(fixture(QStringLiteral("csbeats.csd"))))
            << "The score of piece.csd is made by the program csbeats when Csound runs it "
               "(<CsScore bin=\"csbeats\">): an Orchestra/Score pair cannot hold that. Nothing was written.";
        QTest::addRow("other attributes")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore a=\"1\">\ni1\n</CsScore>\n"
            << "The tag <CsScore a=\"1\"> of piece.csd says what an Orchestra/Score pair cannot hold. "
               "Nothing was written.";
        // A file with only plain tags has no problem, which is the empty string.
        QTest::addRow("plain tags") << QString::fromUtf8(readBytes(fixture(QStringLiteral("keeps.csd")))) << "";
        // A tag inside a {{ }} string is not a tag, so its attributes say nothing.
        QTest::addRow("attributes in a string are no tag")
            << "<CsInstruments>\nS = {{\n<CsScore bin=\"x\">\n}}\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>\n"
            << "";
        // Tags where Csound does not read them: no pair can be told apart.
        QTest::addRow("a closing tag after code")
            << QString::fromUtf8(readBytes(fixture(QStringLiteral("endintag.csd"))))
            << "No orchestra can be read from piece.csd: its <CsInstruments> section does not begin and end with "
               "tags that stand at the start of their lines, where Csound reads them. Nothing was written.";
        // The closing tag follows "e" on the same line, so it does not stand at its line's start.
        QTest::addRow("a score closed after a statement")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore>\ni1 0 1\ne</CsScore>\n"
            << "No score can be read from piece.csd: its <CsScore> section does not begin and end with "
               "tags that stand at the start of their lines, where Csound reads them. Nothing was written.";
        // The orchestra's opening tag follows the root tag on the same line.
        QTest::addRow("an opening tag after another tag")
            << "<CsoundSynthesizer><CsInstruments>\nx\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>\n"
            << "No orchestra can be read from piece.csd: its <CsInstruments> section does not begin and end with "
               "tags that stand at the start of their lines, where Csound reads them. Nothing was written.";
        // Text after an opening tag is not read in the unified file; a file of
        // its own would read it.
        QTest::addRow("a statement after the score tag")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore>i1 0 0.5\ne\n</CsScore>\n"
            << "No score can be read from piece.csd: the line of its <CsScore> tag goes on with \"i1 0 0.5\", which "
               "Csound does not read there, but would read in a score file. Nothing was written.";
        QTest::addRow("a header after the orchestra tag")
            << "<CsInstruments>  sr=22050\r\nx\r\n</CsInstruments>\r\n<CsScore>\r\ni1\r\n</CsScore>\r\n"
            << "No orchestra can be read from piece.csd: the line of its <CsInstruments> tag goes on with \"sr=22050\", "
               "which Csound does not read there, but would read in an orchestra file. Nothing was written.";
        // A comment after a blank is read nowhere, and stays on the tag's line
        // on the way back; right after the tag it would come back on a line
        // of its own.
        QTest::addRow("a comment after the orchestra tag")
            << "<CsInstruments> ; the orchestra\nx\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>\n" << "";
        QTest::addRow("a comment right after the score tag")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore>;notes\ni1\n</CsScore>\n"
            << "No score can be read from piece.csd: the comment \";notes\" stands right after its <CsScore> tag, with "
               "no blank between, and would come back on a line of its own. Nothing was written.";
        // A form feed or a vertical tab is a blank to a score, but no
        // orchestra reads one.
        QTest::addRow("a form feed and a vertical tab after the score tag")
            << "<CsInstruments>\nx\n</CsInstruments>\n<CsScore>\v\t\f\r\ni1\n</CsScore>\n" << "";
        QTest::addRow("a form feed after the orchestra tag")
            << "<CsInstruments>\f\nx\n</CsInstruments>\n<CsScore>\ni1\n</CsScore>\n"
            << "No orchestra can be read from piece.csd: the line of its <CsInstruments> tag goes on with a form feed, "
               "which Csound does not read there, but would read in an orchestra file. Nothing was written.";
        // A file with neither section gives no pair at all.
        QTest::addRow("no orchestra or score")
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n</CsoundSynthesizer>\n"
            << "piece.csd has no <CsInstruments> or <CsScore> section to make an Orchestra/Score pair from. Nothing "
               "was written.";
        // Blanks, tabs and a CR after a tag are read nowhere, so they cause no problem.
        QTest::addRow("blanks after the tags do no harm")
            << "<CsInstruments> \nx\n</CsInstruments>\n<CsScore>\t\r\ni1\n</CsScore>\n<CsOptions>-d\n</CsOptions>\n"
            << "";
        // A score tag inside a string leaves a file with an orchestra and no score, which is no
        // problem.
        QTest::addRow("a score tag in the orchestra's string, no score")
            << "<CsInstruments>\nS = \"<CsScore>\"\n</CsInstruments>\n" << "";
    }
    void pairProblem()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(UnifiedConversion::pairProblem(text, QStringLiteral("piece.csd")), problem);
    }

    // A unified file taken to a pair and back, over the file it came from,
    // comes back byte for byte: options, licence, widget data and all.
    void pairAndBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("options, licence and widget data") << "keeps.csd";
        QTest::addRow("NULs in the widget data") << "nulwidgets.csd";
        QTest::addRow("tags in strings and comments") << "quoted.csd";
        QTest::addRow("the layout of a converted pair") << "song.csd";
        QTest::addRow("Latin-1 in a comment, an ASCII score") << "latin1.csd";
        QTest::addRow("comments on the tags' lines") << "tagcomment.csd";
        QTest::addRow("a form feed and a vertical tab after the score tag") << "formfeed.csd";
    }
    void pairAndBack()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString csd = dir.filePath(QStringLiteral("piece.csd"));
        // The file is written as piece.csd, so throughPair writes piece.orc and piece.sco beside
        // it and the conversion comes back to the same name.
        const QByteArray original = readBytes(fixture(name));
        QVERIFY(writeBytes(csd, original));
        const QString orc = dir.filePath(QStringLiteral("piece.orc"));
        const QString sco = dir.filePath(QStringLiteral("piece.sco"));
        // On success throughPair overwrites this; after a failure it stays UTF-8 and the
        // comparison shows the error sentence.
        TextEncoding encoding = TextEncoding::Utf8;
        const QString unifiedBack = throughPair(csd, orc, sco, &encoding);
        // The text is turned into bytes in the encoding the conversion reported, so Latin-1 files
        // compare as Latin-1 bytes.
        QCOMPARE(encoding == TextEncoding::Latin1 ? unifiedBack.toLatin1() : unifiedBack.toUtf8(), original);
        QString error;
        // Saving through DocumentIo must put the original bytes on disk as well.
        QVERIFY2(DocumentIo::saveDocumentFile(csd, unifiedBack, encoding, error), qPrintable(error));
        QCOMPARE(readBytes(csd), original);
    }

    // A unified file without a score (live code, a front end that sends its
    // own events) or without an orchestra, taken to a pair and back over
    // itself, is the file it was: the missing section is an empty one,
    // and nothing of the file is told lost.
    void missingSectionComesBack_data()
    {
        QTest::addColumn<QByteArray>("original");
        // This row reads a fixture; the other rows supply the bytes directly.
        QTest::addRow("no score, options and a front end") << readBytes(fixture(QStringLiteral("noscore.csd")));
        QTest::addRow("no score, PC line breaks")
            << QByteArray("<CsoundSynthesizer>\r\n<CsOptions>\r\n-odac\r\n</CsOptions>\r\n<CsInstruments>\r\n"
                          "instr 1\r\nendin\r\n</CsInstruments>\r\n<CsLicence>\r\nCC0\r\n</CsLicence>\r\n"
                          "</CsoundSynthesizer>");
        QTest::addRow("no orchestra")
            << QByteArray("; notes for another orchestra\n<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n"
                          "<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n");
    }
    void missingSectionComesBack()
    {
        QFETCH(QByteArray, original);
        QTemporaryDir dir;
        const QString csd = dir.filePath(QStringLiteral("piece.csd"));
        QVERIFY(writeBytes(csd, original));
        // throughPair merges into this file, so the callback must be asked and must report nothing
        // lost.
        const QString back = throughPair(csd, dir.filePath(QStringLiteral("piece.orc")),
                                         dir.filePath(QStringLiteral("piece.sco")));
        // The UTF-8 bytes must equal the original exactly.
        QCOMPARE(back.toUtf8(), original);
    }

    // Where the unified file cannot take the pair, the user is told what a
    // save over it would lose; a score tag with attributes goes with the
    // old score.
    void whatWouldBeLost_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<bool>("merged");
        QTest::addRow("no orchestra or score section")
            << QByteArray("<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsLicence>\nL\n</CsLicence>\n"
                          "</CsoundSynthesizer>\n<bsbPanel>\n <bsbObject>\n </bsbObject>\n</bsbPanel>\n")
            << "its <CsOptions>, <CsLicence>, <bsbPanel> sections" << false;
        // The three non-empty lines before the root count as text outside the sections; the empty
        // line does not.
        QTest::addRow("comment lines before the root, one section")
            << QByteArray("; a piece\n;   by someone\n\n; 2024\n<CsoundSynthesizer>\n<CsOptions>\n-d\n"
                          "</CsOptions>\n</CsoundSynthesizer>\n")
            << "its <CsOptions> section and 3 lines of text outside its sections" << false;
        QTest::addRow("a score never closed")
            << QByteArray("<CsoundSynthesizer>\n<CsInstruments>\nx\n</CsInstruments>\n<CsScore>\ni1 0 1\n")
            << "its <CsInstruments>, <CsScore> sections" << false;
        QTest::addRow("no score section is an empty one")
            << QByteArray("<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>\nx\n"
                          "</CsInstruments>\n<CsLicence>\nL\n</CsLicence>\n</CsoundSynthesizer>\n<bsbPanel>\n"
                          " <bsbObject>\n </bsbObject>\n</bsbPanel>\n")
            << "" << true;
        // " ; root", " options", "stray" and "end" make the 4 lines outside the sections.
        QTest::addRow("text between the sections and after the root")
            << QByteArray("<CsoundSynthesizer> ; root\n<CsOptions>\n-d\n</CsOptions> options\nstray\n"
                          "</CsoundSynthesizer>\nend\n")
            << "its <CsOptions> section and 4 lines of text outside its sections" << false;
        QTest::addRow("an orchestra closed after code")
            << readBytes(fixture(QStringLiteral("endintag.csd"))) << "its <CsOptions>, <CsInstruments>, <CsScore> sections"
            << false;
        // A blank CsOptions section is no loss, so the message names only the missing orchestra
        // and score.
        QTest::addRow("blank options are no loss")
            << QByteArray("<CsoundSynthesizer>\n<CsOptions>\n\n</CsOptions>\n</CsoundSynthesizer>\n")
            << "its text, which has no <CsInstruments> and <CsScore> sections to take the orchestra and the score"
            << false;
        // A score tag with attributes is merged, and only its attributes are lost.
        QTest::addRow("score made by a program") << readBytes(fixture(QStringLiteral("csbeats.csd")))
                                                 << "the attributes of its <CsScore bin=\"csbeats\"> tag" << true;
        QTest::addRow("sections beside the orchestra and score are kept")
            << readBytes(fixture(QStringLiteral("keeps.csd"))) << "" << true;
    }
    void whatWouldBeLost()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QString, lost);
        QFETCH(bool, merged);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("piece.csd")), existing));
        // Every row uses the same companions, and their text, with breaks at both ends, is what
        // the merged orchestra and score must hold.
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("piece.orc")), "\ninstr 1\nendin\n"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("piece.sco")), "\ni1 0 1\n"));
        // Starts as "not asked", so a row that expects an empty loss still needs the callback to
        // run and report nothing.
        QString told = QStringLiteral("not asked");
        UnifiedDocument out;
        QString error;
        QCOMPARE(toUnified(dir.filePath(QStringLiteral("piece.orc")), dir.filePath(QStringLiteral("piece.orc")),
                           dir.filePath(QStringLiteral("piece.sco")),
                           [&](const QString &, const QString &what) {
                               told = what;
                               return ExistingFileAnswer::Replace;
                           },
                           out, error),
                 Outcome::Done);
        QCOMPARE(told, lost);
        // Rows that are not merged replace the file with the plain unified text of the pair.
        if (!merged) {
            QCOMPARE(out.text, unifiedText(QStringLiteral("\ninstr 1\nendin\n"), QStringLiteral("\ni1 0 1\n"),
                                           QStringLiteral("\n")));
            return;
        }
        const OrchestraScorePair pair = UnifiedConversion::splitUnified(out.text);
        QCOMPARE(pair.orchestra, QStringLiteral("\ninstr 1\nendin\n"));
        QCOMPARE(pair.score, QStringLiteral("\ni1 0 1\n"));
        // The score goes in on lines of its own, even where the old file had no score section.
        QVERIFY(out.text.contains(QStringLiteral("\n<CsScore>\n")));
        // The merged text must itself be one that converts back to a pair.
        QVERIFY(UnifiedConversion::pairProblem(out.text, QString()).isEmpty());
        // The options are kept.
        QVERIFY(out.text.contains(QRegularExpression(QStringLiteral("<CsOptions>\r?\n-d"))));
    }

    // csound renders the pair and the unified file made back from it to the
    // samples of the file they came from.
    void rendersTheSame_data() { pairAndBack_data(); }
    void rendersTheSame()
    {
        QFETCH(QString, name);
        KANTREL_NEED(Needs::csound());
        QTemporaryDir dir;
        const QString csd = dir.filePath(QStringLiteral("piece.csd"));
        const QByteArray original = readBytes(fixture(name));
        QVERIFY(writeBytes(csd, original));
        const QString orc = dir.filePath(QStringLiteral("piece.orc"));
        const QString sco = dir.filePath(QStringLiteral("piece.sco"));
        QByteArray first;
        // Each render leaves its samples in the byte array passed in, and QVERIFY2 also prints
        // that array on failure.
        QVERIFY2(renderSamples({csd}, dir.filePath(QStringLiteral("first.wav")), first), first.constData());
        const QString unifiedBack = throughPair(csd, orc, sco);
        const QString back = dir.filePath(QStringLiteral("back.csd"));
        // back.csd is written as UTF-8 whatever the encoding, and only its samples are compared.
        QVERIFY(writeBytes(back, unifiedBack.toUtf8()));
        QByteArray pair;
        // The pair rendered here is the one throughPair wrote, and it must give the samples of the
        // original.
        QVERIFY2(renderSamples({orc, sco}, dir.filePath(QStringLiteral("pair.wav")), pair), pair.constData());
        QByteArray again;
        QVERIFY2(renderSamples({back}, dir.filePath(QStringLiteral("back.wav")), again), again.constData());
        // Requiring more than 1000 bytes keeps two empty renders from passing as equal.
        QVERIFY(first.size() > 1000);
        QVERIFY(pair == first);
        QVERIFY(again == first);
    }

    // Files written by hand go into an existing unified file with each tag
    // on a line of its own, in the unified file's line breaks; what a pair
    // made from a unified file holds goes back as it is.
    void mergeKeepsTagsOnTheirLines_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("merged");
        const QString lf = QStringLiteral("<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>\nold\n"
                                          "</CsInstruments>\n<CsScore>\nold\n</CsScore>\n</CsoundSynthesizer>\n");
        QString pc = lf;
        pc.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        // Hand-written parts get a line break after the opening tag and before the closing one, so
        // each tag stays on a line of its own.
        QTest::addRow("hand-written files")
            << lf << "sr=22050\ninstr 1\nendin\n" << "i1 0 0.5\ne\n"
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>\nsr=22050\ninstr 1\nendin\n"
               "</CsInstruments>\n<CsScore>\ni1 0 0.5\ne\n</CsScore>\n</CsoundSynthesizer>\n";
        // A missing last break is added before the closing tag.
        QTest::addRow("no last line break")
            << lf << "instr 1\nendin" << "i1 0 1"
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>\ninstr 1\nendin\n"
               "</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
        // The added breaks follow the unified file's CR LF while the parts keep their own LF,
        // giving "instr 1\nendin\r\n".
        QTest::addRow("the breaks of a PC unified file")
            << pc << "instr 1\nendin" << "i1 0 1\n"
            << "<CsoundSynthesizer>\r\n<CsOptions>\r\n-d\r\n</CsOptions>\r\n<CsInstruments>\r\ninstr 1\nendin\r\n"
               "</CsInstruments>\r\n<CsScore>\r\ni1 0 1\n</CsScore>\r\n</CsoundSynthesizer>\r\n";
        // A first line that is a comment at its line's start is the file's
        // own, and keeps a line of its own; after a blank it is what stood on
        // the tag's line.
        QTest::addRow("a hand-written orchestra beginning with a comment")
            << lf << "; tones\ninstr 1\nendin\n" << "i1 0 1\n"
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>\n; tones\ninstr 1\nendin\n"
               "</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
        // Text after leading blanks goes back onto the tag's line, as in "<CsInstruments>   ;
        // tones", and the score's form feed likewise stays right after its tag.
        QTest::addRow("a comment after a blank")
            << lf << "   ; tones\ninstr 1\nendin\n" << "\f\ni1 0 1\n"
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>   ; tones\ninstr 1\nendin\n"
               "</CsInstruments>\n<CsScore>\f\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
        // Empty parts leave each pair of tags on two lines.
        QTest::addRow("empty files")
            << lf << "" << ""
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>\n</CsInstruments>\n<CsScore>\n"
               "</CsScore>\n</CsoundSynthesizer>\n";
        // Parts that already begin and end the way a split gives them are put back as they are,
        // with no breaks added.
        QTest::addRow("what a pair made from a unified file holds")
            << lf << "  \n\ninstr 1\nendin\n\t" << "\r\ni1 0 1\r\n  "
            << "<CsoundSynthesizer>\n<CsOptions>\n-d\n</CsOptions>\n<CsInstruments>  \n\ninstr 1\nendin\n\t"
               "</CsInstruments>\n<CsScore>\r\ni1 0 1\r\n  </CsScore>\n</CsoundSynthesizer>\n";
        // A section missing from the file is an empty one: empty it stays
        // out, with contents it comes in on lines of its own beside the other.
        const QString noScore = QStringLiteral("<CsoundSynthesizer>\n<CsOptions>\n-odac\n</CsOptions>\n<CsInstruments>\n"
                                               "old\n</CsInstruments>\n</CsoundSynthesizer>\n<Cabbage>\n</Cabbage>\n");
        // An empty or blank score file adds no section to a file that had none.
        QTest::addRow("no score, an empty score file")
            << noScore << "\nnew\n" << ""
            << "<CsoundSynthesizer>\n<CsOptions>\n-odac\n</CsOptions>\n<CsInstruments>\nnew\n</CsInstruments>\n"
               "</CsoundSynthesizer>\n<Cabbage>\n</Cabbage>\n";
        QTest::addRow("no score, a blank score file")
            << noScore << "\nnew\n" << "\n \n"
            << "<CsoundSynthesizer>\n<CsOptions>\n-odac\n</CsOptions>\n<CsInstruments>\nnew\n</CsInstruments>\n"
               "</CsoundSynthesizer>\n<Cabbage>\n</Cabbage>\n";
        // A score with notes goes in after the orchestra's closing tag, on lines of its own.
        QTest::addRow("no score, notes in the score file")
            << noScore << "\nnew\n" << "i1 0 1"
            << "<CsoundSynthesizer>\n<CsOptions>\n-odac\n</CsOptions>\n<CsInstruments>\nnew\n</CsInstruments>\n"
               "<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n<Cabbage>\n</Cabbage>\n";
        // With the orchestra ending the text, the new score comes after a CR LF, and no break
        // follows it.
        QTest::addRow("no score after an orchestra that ends the file")
            << "<CsInstruments>\r\nold\r\n</CsInstruments>" << "new" << "i1 0 1\r\n"
            << "<CsInstruments>\r\nnew\r\n</CsInstruments>\r\n<CsScore>\r\ni1 0 1\r\n</CsScore>";
        // The score goes in before the trailing NULs, which stay at the end.
        QTest::addRow("no score after an orchestra that ends the text, before NULs")
            << QStringLiteral("<CsInstruments>\nold\n</CsInstruments>\0\0\0\0\n") << "new" << "i1 0 1\n"
            << QStringLiteral("<CsInstruments>\nnew\n</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\0\0\0\0\n");
        QTest::addRow("no orchestra, an empty orchestra file")
            << "<CsoundSynthesizer>\n<CsScore>\nold\n</CsScore>\n</CsoundSynthesizer>\n" << "" << "\ni1 0 1\n"
            << "<CsoundSynthesizer>\n<CsScore>\ni1 0 1\n</CsScore>\n</CsoundSynthesizer>\n";
        // The new orchestra goes on lines of its own before the score's line, which keeps the two
        // blanks that indent the score tag.
        QTest::addRow("no orchestra, an orchestra file")
            << "<CsoundSynthesizer>\n  <CsScore>\nold\n</CsScore>\n</CsoundSynthesizer>\n" << "instr 1\nendin\n"
            << "i1 0 1\n"
            << "<CsoundSynthesizer>\n<CsInstruments>\ninstr 1\nendin\n</CsInstruments>\n  <CsScore>\ni1 0 1\n"
               "</CsScore>\n</CsoundSynthesizer>\n";
        // The attributes of the old score tag are dropped, leaving a plain <CsScore>.
        QTest::addRow("a score tag with attributes")
            << "<CsInstruments>\nold\n</CsInstruments>\n<CsScore bin=\"csbeats\">\nold\n</CsScore>\n" << "instr 1"
            << "i1 0 1"
            << "<CsInstruments>\ninstr 1\n</CsInstruments>\n<CsScore>\ni1 0 1\n</CsScore>\n";
    }
    void mergeKeepsTagsOnTheirLines()
    {
        QFETCH(QString, existing);
        QFETCH(QString, orchestra);
        QFETCH(QString, score);
        QFETCH(QString, merged);
        QString text;
        QString lost;
        // mergeIntoExisting returns false where it cannot merge; every row here is expected to
        // merge.
        QVERIFY(mergeIntoExisting(existing, orchestra, score, text, lost));
        QCOMPARE(text, merged);
        // The merged text must itself be one that a pair can be made from again.
        QVERIFY(UnifiedConversion::pairProblem(text, QStringLiteral("piece.csd")).isEmpty());
    }

    // A pair written by hand, converted into the unified file that exists
    // beside it (made from another pair), renders as the pair does: the
    // orchestra's header and the score's first note are read, not left on
    // the tag lines.
    void handWrittenPairRendersTheSame()
    {
        KANTREL_NEED(Needs::csound());
        QTemporaryDir dir;
        const QString orc = dir.filePath(QStringLiteral("song.orc"));
        const QString sco = dir.filePath(QStringLiteral("song.sco"));
        const QString csd = dir.filePath(QStringLiteral("song.csd"));
        // A unified file made from another pair sits beside the hand-written pair, so the
        // conversion merges into it.
        QVERIFY(writeBytes(csd, readBytes(fixture(QStringLiteral("song.csd")))));
        // The orchestra has its header lines first and no last line break.
        QVERIFY(writeBytes(orc, "sr=22050\nksmps=25\nnchnls=1\n0dbfs=1\ninstr 1\na1 oscili 0.5, 330\nout a1\nendin"));
        QVERIFY(writeBytes(sco, "i1 0 0.5\ne\n"));
        UnifiedDocument out;
        QString error;
        QCOMPARE(toUnified(orc, orc, sco, [](const QString &, const QString &) { return ExistingFileAnswer::Replace; },
                           out, error),
                 Outcome::Done);
        QCOMPARE(out.path, csd);
        QVERIFY2(DocumentIo::saveDocumentFile(csd, out.text, out.encoding, error), qPrintable(error));
        QByteArray pair;
        QVERIFY2(renderSamples({orc, sco}, dir.filePath(QStringLiteral("pair.wav")), pair), pair.constData());
        QByteArray unified;
        QVERIFY2(renderSamples({csd}, dir.filePath(QStringLiteral("unified.wav")), unified), unified.constData());
        // Half a second of 16-bit mono at 22050 Hz.
        QVERIFY2(pair.size() >= 22000 && pair.size() <= 23000, QByteArray::number(pair.size()).constData());
        QVERIFY(unified == pair);
    }

    // A companion whose text would not stay whole in its section of a
    // unified file (its closing tag at a line's start ends the section
    // early; a comment or a string never closed hides the closing tag) is
    // refused with a sentence, and nothing is made; one that stays whole,
    // tags of other sections or a closing tag in a string included, goes
    // in.
    void companionsThatDoNotStayWhole_data()
    {
        QTest::addColumn<QByteArray>("orchestra");
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<QString>("problem");
        const QByteArray orc = "instr 1\nendin\n";
        const QByteArray sco = "i1 0 1\n";
        QTest::addRow("the orchestra's closing tag in the orchestra")
            << QByteArray("instr 1\nendin\n</CsInstruments>\n<CsScore>\ni1 0 2\n</CsScore>\n") << sco
            << "The orchestra file %1/piece.orc holds the tag </CsInstruments> at the start of line 3, where Csound "
               "ends the orchestra of a unified file: what follows it would be lost on the way back to a pair. "
               "Nothing was written.";
        QTest::addRow("the score's closing tag in the score, after blanks")
            << orc << QByteArray("i1 0 1\r\n  </CsScore>\r\ni1 1 1\r\n")
            << "The score file %1/piece.sco holds the tag </CsScore> at the start of line 2, where Csound ends the "
               "score of a unified file: what follows it would be lost on the way back to a pair. Nothing was written.";
        QTest::addRow("an unclosed block comment")
            << QByteArray("instr 1\nendin\n/* notes\n") << sco
            << "The orchestra file %1/piece.orc holds a \"/*\" comment or a {{ string that is never closed, which in a "
               "unified file would hide the tag </CsInstruments> after it. Nothing was written.";
        // Tags of other sections, and the other part's closing tag, do no harm.
        QTest::addRow("tags of other sections") << QByteArray("instr 1\nendin\n<CsScore>\ni1 0 1\n</CsScore>\n")
                                                << QByteArray("i1 0 1\n</CsInstruments>\n") << "";
        QTest::addRow("a closing tag in a string")
            << QByteArray("S1 = {{\n</CsInstruments>\n}}\nS2 = \"\n</CsInstruments>\"\n") << sco
            << "The orchestra file %1/piece.orc holds the tag </CsInstruments> at the start of line 5, where Csound "
               "ends the orchestra of a unified file: what follows it would be lost on the way back to a pair. "
               "Nothing was written.";
    }
    void companionsThatDoNotStayWhole()
    {
        QFETCH(QByteArray, orchestra);
        QFETCH(QByteArray, score);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString orc = dir.filePath(QStringLiteral("piece.orc"));
        const QString sco = dir.filePath(QStringLiteral("piece.sco"));
        QVERIFY(writeBytes(orc, orchestra));
        QVERIFY(writeBytes(sco, score));
        UnifiedDocument out;
        QString error;
        // No callback is passed, since no piece.csd exists in the folder.
        const Outcome outcome = toUnified(orc, orc, sco, {}, out, error);
        if (problem.isEmpty()) {
            QCOMPARE(outcome, Outcome::Done);
            const OrchestraScorePair back = UnifiedConversion::splitUnified(out.text);
            // Accepted parts come back from splitUnified with one break of the result's kind added
            // at each end.
            const QString br = out.lineEndings == LineEnding::PC ? QStringLiteral("\r\n") : QStringLiteral("\n");
            QCOMPARE(back.orchestra, br + QString::fromUtf8(orchestra) + br);
            QCOMPARE(back.score, br + QString::fromUtf8(score) + br);
        } else {
            QCOMPARE(outcome, Outcome::Failed);
            // The %1 in the expected sentence is filled with the temporary folder's path.
            QCOMPARE(error, problem.arg(dir.path()));
        }
    }

    // There and back: the orchestra gains one line break at each end.
    void roundTrip()
    {
        const QString orchestra = QString::fromUtf8(readBytes(fixture(QStringLiteral("song.orc"))));
        const QString score = QString::fromUtf8(readBytes(fixture(QStringLiteral("song.sco"))));
        // unifiedText builds the document from the two parts with PC breaks, and splitting it
        // gives each part with one added CR LF at both ends.
        const OrchestraScorePair pair = UnifiedConversion::splitUnified(unifiedText(orchestra, score, QStringLiteral("\r\n")));
        QCOMPARE(pair.orchestra, QStringLiteral("\r\n") + orchestra + QStringLiteral("\r\n"));
        QCOMPARE(pair.score, QStringLiteral("\r\n") + score + QStringLiteral("\r\n"));
    }
};

QTEST_APPLESS_MAIN(tst_unifiedconversion)
#include "tst_unifiedconversion.moc"
