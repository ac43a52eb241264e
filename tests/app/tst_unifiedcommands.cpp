// Tools > Convert to Unified file format and Convert to Orchestra/Score pair
// in the main window, through its own menus: the texts made, the questions
// asked, and the open document left as it was whenever the conversion does
// not complete.
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/mainwindow.h"
#include "core/document/document.h"
#include "editor/editorcontrol.h"
#include "csoundrender.h"
#include "filecommandsupport.h"
#include "mainwindowsupport.h"
#include "needs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace FileCommandSupport;
using MainWindowSupport::triggerMenuItem;

namespace {

const QStringList kToUnified{QStringLiteral("Tools"), QStringLiteral("Convert to Unified file format (CSD)")};
const QStringList kToPair{QStringLiteral("Tools"), QStringLiteral("Convert to Orchestra/Score pair")};

QByteArray fixture(const QString &name)
{
    return readBytes(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/unified/") + name);
}

} // namespace

class tst_unifiedcommands : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    Answers m_answers;

    // song.orc and song.sco in a folder of their own.
    static void writePair(const QTemporaryDir &dir)
    {
        writeFile(dir.filePath(QStringLiteral("song.orc")), fixture(QStringLiteral("song.orc")));
        writeFile(dir.filePath(QStringLiteral("song.sco")), fixture(QStringLiteral("song.sco")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        m_answers = Answers();
        m_answers.install(m_dir.path());
    }
    void cleanup() { Answers::uninstall(); }

    // From the orchestra or from the score: a new unified document named
    // after it with ".csd", not on disk, modified, holding the pair. The
    // byte-order marks that start the two files belong to the files: they
    // stay out of the sections, where Csound would meet them as text.
    void toUnified_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("marked");
        QTest::addRow("from the orchestra") << "song.orc" << false;
        QTest::addRow("from the score") << "song.sco" << false;
        QTest::addRow("from files with byte-order marks") << "song.orc" << true;
    }
    void toUnified()
    {
        QFETCH(QString, from);
        QFETCH(bool, marked);
        QTemporaryDir dir;
        writePair(dir);
        if (marked) {
            for (const QString &name : {QStringLiteral("song.orc"), QStringLiteral("song.sco")})
                writeFile(dir.filePath(name), "\xEF\xBB\xBF" + fixture(name));
        }
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(dir.filePath(from)));
        QVERIFY(triggerMenuItem(w, kToUnified));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        QCOMPARE(w.document()->path(), dir.filePath(QStringLiteral("song.csd")));
        QCOMPARE(w.document()->type(), DocTypes::TypeUnified);
        QVERIFY(w.document()->isModified());
        QCOMPARE(w.editor()->text().toUtf8(), fixture(QStringLiteral("song.csd")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("song.csd"))));
        QVERIFY(w.editor()->isVisible());
        // The new document saves as any other.
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("song.csd"))), fixture(QStringLiteral("song.csd")));
    }

    // The conversion leaves nothing to undo: the Undo and Redo commands and
    // their toolbar buttons are off as soon as it is done, before any menu
    // is opened again.
    void undoIsOffAfterConversion()
    {
        QTemporaryDir dir;
        writePair(dir);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(dir.filePath(QStringLiteral("song.orc"))));
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCoreApplication::processEvents();
        QVERIFY(!w.editor()->canUndo());
        for (const char *key : {"undo", "redo"}) {
            QVERIFY2(!w.toolbar()->button(QLatin1String(key))->isEnabled(), key);
        }
        QVERIFY(!w.action(CommandId::Undo)->isEnabled());
        QVERIFY(!w.action(CommandId::Redo)->isEnabled());
    }

    // A modified document gets the save question first; what the user
    // answers decides whether the edits are in the unified text.
    void saveQuestionComesFirst_data()
    {
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<bool>("editsKept");
        QTest::addRow("Yes saves the edits, then converts") << Platform::MessageAnswer::Yes << true << true;
        QTest::addRow("No converts the file as on disk") << Platform::MessageAnswer::No << true << false;
        QTest::addRow("Cancel stops") << Platform::MessageAnswer::Cancel << false << true;
    }
    void saveQuestionComesFirst()
    {
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(bool, converted);
        QFETCH(bool, editsKept);
        QTemporaryDir dir;
        writePair(dir);
        const QString orchestra = dir.filePath(QStringLiteral("song.orc"));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orchestra));
        w.editor()->setSelection(0, 0);
        w.editor()->replaceSelectedText(QStringLiteral("; edited\r\n"));
        m_answers.answers << answer;
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.boxes.size(), 1);
        QCOMPARE(m_answers.boxes[0].text, QStringLiteral("Save changes to ") + orchestra + '?');
        QCOMPARE(w.document()->path(), converted ? dir.filePath(QStringLiteral("song.csd")) : orchestra);
        QCOMPARE(w.editor()->text().contains(QStringLiteral("; edited")), editsKept);
    }

    // A unified file of that name on disk: the user decides whether a later
    // save may replace it; it is never touched by the conversion.
    void existingUnifiedFile_data()
    {
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addColumn<QString>("path"); // of the document afterwards
        QTest::addRow("Yes: the new document takes the name") << Platform::MessageAnswer::Yes << "song.csd";
        QTest::addRow("No: the new document is untitled") << Platform::MessageAnswer::No << "";
        QTest::addRow("Cancel: nothing changes") << Platform::MessageAnswer::Cancel << "song.orc";
    }
    void existingUnifiedFile()
    {
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(QString, path);
        QTemporaryDir dir;
        writePair(dir);
        const QString unified = dir.filePath(QStringLiteral("song.csd"));
        writeFile(unified, "keep me");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(dir.filePath(QStringLiteral("song.orc"))));
        m_answers.answers << answer;
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY(m_answers.boxes[0].text.startsWith(unified + QStringLiteral(" already exists.")));
        QCOMPARE(w.document()->path(), path.isEmpty() ? QString() : dir.filePath(path));
        QCOMPARE(readBytes(unified), QByteArray("keep me"));
        if (answer != Platform::MessageAnswer::Cancel)
            QCOMPARE(w.editor()->text().toUtf8(), fixture(QStringLiteral("song.csd")));
    }

    // A companion that cannot be read, or none chosen: the open document,
    // its text, path and state stay as they were.
    void failureLeavesTheDocument_data()
    {
        QTest::addColumn<bool>("scoreIsBinary");
        QTest::addColumn<QString>("message");
        QTest::addRow("score not text") << true << "Cannot read the score file";
        QTest::addRow("no score, the choice cancelled") << false << "";
    }
    void failureLeavesTheDocument()
    {
        QFETCH(bool, scoreIsBinary);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString orchestra = dir.filePath(QStringLiteral("song.orc"));
        writeFile(orchestra, fixture(QStringLiteral("song.orc")));
        if (scoreIsBinary)
            writeFile(dir.filePath(QStringLiteral("song.sco")), QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orchestra));
        const QString text = w.editor()->text();
        QVERIFY(triggerMenuItem(w, kToUnified));
        if (message.isEmpty()) {
            QVERIFY(m_answers.boxes.isEmpty());
            QCOMPARE(m_answers.dialogs.size(), 1); // the score was asked for
        } else {
            QCOMPARE(m_answers.boxes.size(), 1);
            QVERIFY2(m_answers.boxes[0].text.startsWith(message), qPrintable(m_answers.boxes[0].text));
        }
        QCOMPARE(w.document()->path(), orchestra);
        QCOMPARE(w.document()->type(), DocTypes::TypeOrchestra);
        QVERIFY(!w.document()->isModified());
        QCOMPARE(w.editor()->text(), text);
        QVERIFY(w.editor()->isVisible());
    }

    // An orchestra or a score that would not stay whole in its section of
    // the unified file (its own closing tag at a line's start) is refused
    // with the sentence that says so: the document stays, nothing is
    // written.
    void companionThatDoesNotStayWholeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("orchestra");
        QTest::addColumn<QByteArray>("score");
        QTest::addColumn<QString>("message");
        QTest::addRow("the orchestra's closing tag in the orchestra")
            << QByteArray("instr 1\nendin\n</CsInstruments>\n<CsScore>\ni1 0 2\n</CsScore>\n")
            << QByteArray("i1 0 1\n")
            << "The orchestra file %1/song.orc holds the tag </CsInstruments> at the start of line 3, where Csound "
               "ends the orchestra of a unified file: what follows it would be lost on the way back to a pair. "
               "Nothing was written.";
        QTest::addRow("the score's closing tag in the score")
            << QByteArray("instr 1\nendin\n") << QByteArray("i1 0 1\n</CsScore>\ni1 1 1\n")
            << "The score file %1/song.sco holds the tag </CsScore> at the start of line 2, where Csound ends the "
               "score of a unified file: what follows it would be lost on the way back to a pair. Nothing was written.";
    }
    void companionThatDoesNotStayWholeIsRefused()
    {
        QFETCH(QByteArray, orchestra);
        QFETCH(QByteArray, score);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString orc = dir.filePath(QStringLiteral("song.orc"));
        writeFile(orc, orchestra);
        writeFile(dir.filePath(QStringLiteral("song.sco")), score);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orc));
        const QString text = w.editor()->text();
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.texts(), QStringList{message.arg(dir.path())});
        QCOMPARE(w.document()->path(), orc);
        QCOMPARE(w.document()->type(), DocTypes::TypeOrchestra);
        QVERIFY(!w.document()->isModified());
        QCOMPARE(w.editor()->text(), text);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"song.orc", "song.sco"}));
    }

    // The sections, unsaved edits included, go to the two files named in
    // the dialogs; the unified document stays open and unchanged, or the
    // orchestra is opened when the user wants it.
    void toPair_data()
    {
        QTest::addColumn<Platform::MessageAnswer>("openOrchestra");
        QTest::addRow("stay") << Platform::MessageAnswer::No;
        QTest::addRow("open the orchestra") << Platform::MessageAnswer::Yes;
    }
    void toPair()
    {
        QFETCH(Platform::MessageAnswer, openOrchestra);
        QTemporaryDir dir;
        const QString unified = dir.filePath(QStringLiteral("song.csd"));
        writeFile(unified, fixture(QStringLiteral("linux.csd")));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(unified));
        w.editor()->setSelection(0, 0);
        w.editor()->replaceSelectedText(QStringLiteral(";x\n"));
        const QString orchestra = dir.filePath(QStringLiteral("out.orc"));
        const QString score = dir.filePath(QStringLiteral("out.sco"));
        m_answers.choices = QStringList{orchestra, score};
        m_answers.answers << openOrchestra;
        QVERIFY(triggerMenuItem(w, kToPair));

        QCOMPARE(m_answers.dialogs.size(), 2);
        QCOMPARE(m_answers.dialogs[0].title, QStringLiteral("Save Orchestra"));
        QCOMPARE(m_answers.dialogs[0].proposed, QStringLiteral("song.orc"));
        QCOMPARE(m_answers.dialogs[0].folder, dir.path());
        QCOMPARE(m_answers.dialogs[1].title, QStringLiteral("Save Score"));
        QCOMPARE(m_answers.dialogs[1].proposed, QStringLiteral("song.sco"));
        QCOMPARE(m_answers.boxes.value(0).text, QStringLiteral("song.csd successfully converted to Orchestra/Score "
                                                               "pair. Would you like to open Orchestra now?"));
        QCOMPARE(readBytes(orchestra), QByteArray("\ninstr 1\nout 0\nendin\n"));
        QCOMPARE(readBytes(score), QByteArray("\ni1 0 1\n\n"));
        if (openOrchestra == Platform::MessageAnswer::Yes) {
            QCOMPARE(w.document()->path(), orchestra);
        } else {
            QCOMPARE(w.document()->path(), unified);
            QVERIFY(w.document()->isModified());
            QVERIFY(w.editor()->text().startsWith(QStringLiteral(";x\n<CsoundSynthesizer>")));
        }
    }

    // Cancelling the score's dialog leaves the orchestra written; a missing
    // score section writes an empty score.
    void toPairCancelledOrEmpty()
    {
        QTemporaryDir dir;
        const QString unified = dir.filePath(QStringLiteral("a.csd"));
        writeFile(unified, "<CsInstruments>\nx\n</CsInstruments>\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(unified));
        m_answers.choices = QStringList{dir.filePath(QStringLiteral("a.orc"))};
        QVERIFY(triggerMenuItem(w, kToPair));
        QVERIFY(m_answers.boxes.isEmpty());
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("a.orc"))), QByteArray("\nx\n"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.sco"))));

        m_answers.dialogs.clear();
        m_answers.choices = QStringList{dir.filePath(QStringLiteral("b.orc")), dir.filePath(QStringLiteral("b.sco"))};
        QVERIFY(triggerMenuItem(w, kToPair));
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("b.sco"))), QByteArray());
    }

    // What no Orchestra/Score pair can hold: the conversion says so and
    // writes nothing. A score that a program makes when Csound runs cannot
    // go into a score file; an orchestra closed after code on its last line
    // ("endin</CsInstruments>", which Csound does not read either) cannot
    // be told apart from the score.
    void toPairRefused_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("message");
        QTest::addRow("a score made by a program")
            << "csbeats.csd" << "beats"
            << "The score of beats.csd is made by the program csbeats when Csound runs it "
               "(<CsScore bin=\"csbeats\">): an Orchestra/Score pair cannot hold that. Nothing was written.";
        QTest::addRow("a closing tag after code")
            << "endintag.csd" << "piece"
            << "No orchestra can be read from piece.csd: its <CsInstruments> section does not begin and end with "
               "tags that stand at the start of their lines, where Csound reads them. Nothing was written.";
        QTest::addRow("a form feed after the orchestra tag")
            << "orcformfeed.csd" << "piece"
            << "No orchestra can be read from piece.csd: the line of its <CsInstruments> tag goes on with a form feed, "
               "which Csound does not read there, but would read in an orchestra file. Nothing was written.";
    }
    void toPairRefused()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QString, base);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString unified = dir.filePath(base + QStringLiteral(".csd"));
        writeFile(unified, fixture(fixtureName));
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(unified));
        m_answers.choices = QStringList{dir.filePath(base + QStringLiteral(".orc")), dir.filePath(base + QStringLiteral(".sco"))};
        QVERIFY(triggerMenuItem(w, kToPair));
        QVERIFY(m_answers.dialogs.isEmpty());
        QCOMPARE(m_answers.texts(), QStringList{message});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{base + QStringLiteral(".csd")});
        QCOMPARE(w.document()->path(), unified);
        QVERIFY(!w.document()->isModified());
    }

    // A unified file taken to a pair and back over itself and saved is the
    // file it was, byte for byte.
    // The way back goes to the file the pair came from, whatever the letter
    // case of its extension: no second file beside it. A file without a
    // score comes back with its options and other sections.
    void pairAndBackKeepsTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addRow("options, a licence and widget data") << "keeps.csd" << "piece.csd";
        QTest::addRow("Latin-1 in a comment, an ASCII score") << "latin1.csd" << "piece.csd";
        QTest::addRow("an upper-case extension") << "keeps.csd" << "DNB1.CSD";
        QTest::addRow("a mixed-case extension") << "latin1.csd" << "DNB1.Csd";
        QTest::addRow("no score: live code with options and a front end") << "noscore.csd" << "piece.csd";
        QTest::addRow("no score, an upper-case extension") << "noscore.csd" << "DNB1.CSD";
        QTest::addRow("comments on the tags' lines") << "tagcomment.csd" << "piece.csd";
        QTest::addRow("a form feed and a vertical tab after the score tag") << "formfeed.csd" << "piece.csd";
    }
    void pairAndBackKeepsTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        const QByteArray original = fixture(name);
        const QString unified = dir.filePath(fileName);
        const QString base = fileName.chopped(4);
        writeFile(unified, original);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(unified));
        const QString orchestra = dir.filePath(base + QStringLiteral(".orc"));
        const QString score = dir.filePath(base + QStringLiteral(".sco"));
        m_answers.choices = QStringList{orchestra, score};
        m_answers.answers << Platform::MessageAnswer::Yes; // open the orchestra
        QVERIFY(triggerMenuItem(w, kToPair));
        QCOMPARE(w.document()->path(), orchestra);

        m_answers.boxes.clear();
        m_answers.answers << Platform::MessageAnswer::Yes; // the new document may replace piece.csd
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(m_answers.boxes[0].text.startsWith(unified + QStringLiteral(" already exists.\r\n\r\nThe new document "
                                                                             "keeps its options and its other sections.")),
                 qPrintable(m_answers.boxes[0].text));
        QCOMPARE(w.document()->path(), unified);
        const QString text = w.editor()->text();
        QCOMPARE(w.document()->encoding() == TextEncoding::Latin1 ? text.toLatin1() : text.toUtf8(), original);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(readBytes(unified), original);
        QStringList files{fileName, QFileInfo(orchestra).fileName(), QFileInfo(score).fileName()};
        files.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
    }

    // The NULs that pad an orchestra or a score (at its start or its end,
    // in either file or both) stay in their file: the unified document
    // saved from them opens again, and csound renders it as the pair
    // without its padding (csound reads no orchestra after NULs, and
    // stalls on a score after them).
    static QByteArray plainOrchestra()
    {
        return "sr=22050\nksmps=25\nnchnls=1\n0dbfs=1\ninstr 1\na1 oscili 0.5, 330\nout a1\nendin\n";
    }
    static QByteArray plainScore() { return "i1 0 0.5\ne\n"; }
    void paddingStaysBehind_data()
    {
        QTest::addColumn<QByteArray>("orchestra");
        QTest::addColumn<QByteArray>("score");
        const QByteArray orc = plainOrchestra();
        const QByteArray sco = plainScore();
        const QByteArray pad(16, '\0');
        QTest::addRow("before the score") << orc << pad + sco;
        QTest::addRow("after the score, then a line break") << orc << sco + QByteArray(84, '\0') + "\n";
        QTest::addRow("before the orchestra") << pad + orc << sco;
        QTest::addRow("after the orchestra") << orc + pad << sco;
        QTest::addRow("around both") << pad + orc + pad + "\n" << pad + sco + pad;
    }
    void paddingStaysBehind()
    {
        QFETCH(QByteArray, orchestra);
        QFETCH(QByteArray, score);
        QTemporaryDir dir;
        const QString orc = dir.filePath(QStringLiteral("pad.orc"));
        const QString sco = dir.filePath(QStringLiteral("pad.sco"));
        const QString csd = dir.filePath(QStringLiteral("pad.csd"));
        writeFile(orc, orchestra);
        writeFile(sco, score);
        {
            MainWindow w;
            w.show();
            QVERIFY(w.openFile(orc));
            QVERIFY(triggerMenuItem(w, kToUnified));
            QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
            QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
            QVERIFY(!w.document()->isModified());
        }
        QVERIFY(!readBytes(csd).contains('\0'));
        MainWindow again;
        again.show();
        QVERIFY(again.openFile(csd));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.texts().join('|')));
        QCOMPARE(again.document()->type(), DocTypes::TypeUnified);

        KANTREL_NEED(Needs::csound());
        const QString plainOrc = dir.filePath(QStringLiteral("plain.orc"));
        const QString plainSco = dir.filePath(QStringLiteral("plain.sco"));
        writeFile(plainOrc, plainOrchestra());
        writeFile(plainSco, plainScore());
        QByteArray pair;
        QVERIFY2(renderSamples({plainOrc, plainSco}, dir.filePath(QStringLiteral("pair.wav")), pair), pair.constData());
        QByteArray unifiedSamples;
        QVERIFY2(renderSamples({csd}, dir.filePath(QStringLiteral("unified.wav")), unifiedSamples),
                 unifiedSamples.constData());
        QVERIFY2(pair.size() >= 22000, QByteArray::number(pair.size()).constData());
        QVERIFY(unifiedSamples == pair);
    }

    // The other way, the padding of a unified file stays in it too.
    void pairLeavesPaddingBehind()
    {
        QTemporaryDir dir;
        const QString unified = dir.filePath(QStringLiteral("song.csd"));
        writeFile(unified, QByteArray(16, '\0') + fixture(QStringLiteral("linux.csd")) + QByteArray(84, '\0') + "\n");
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(unified));
        const QString orchestra = dir.filePath(QStringLiteral("song.orc"));
        const QString score = dir.filePath(QStringLiteral("song.sco"));
        m_answers.choices = QStringList{orchestra, score};
        m_answers.answers << Platform::MessageAnswer::No;
        QVERIFY(triggerMenuItem(w, kToPair));
        QCOMPARE(readBytes(orchestra), QByteArray("\ninstr 1\nout 0\nendin\n"));
        QCOMPARE(readBytes(score), QByteArray("\ni1 0 1\n\n"));
    }

    // A text that the open would refuse is never saved: the save says why,
    // the file stays as it was and the document stays modified.
    void notTextIsNotSaved()
    {
        QTemporaryDir dir;
        writePair(dir);
        const QString orchestra = dir.filePath(QStringLiteral("song.orc"));
        const QByteArray before = readBytes(orchestra);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(orchestra));
        w.editor()->setSelection(0, 0);
        w.editor()->replaceSelectedText(QStringLiteral("; a\0\0\0\0\r\n"));
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(m_answers.texts(),
                 QStringList{QStringLiteral("Unable to save ") + orchestra
                             + QStringLiteral(".\r\n\r\nThe file was not written: with the NUL characters in its text "
                                              "(the first on line 1) it would not open again as a text file.")});
        QCOMPARE(readBytes(orchestra), before);
        QVERIFY(w.document()->isModified());
    }

    // Made back into that file from a pair, the question names every
    // section a save over it would lose, its orchestra and score too.
    void existingFileWithTagsAfterCodeIsTold()
    {
        QTemporaryDir dir;
        writePair(dir);
        const QString unified = dir.filePath(QStringLiteral("song.csd"));
        const QByteArray old = fixture(QStringLiteral("endintag.csd"));
        writeFile(unified, old);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(dir.filePath(QStringLiteral("song.orc"))));
        m_answers.answers << Platform::MessageAnswer::Cancel;
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(m_answers.boxes[0].text.startsWith(unified + QStringLiteral(" already exists.\r\n\r\nSaving the new "
                                                                             "document over it would lose its "
                                                                             "<CsOptions>, <CsInstruments>, <CsScore> "
                                                                             "sections.")),
                 qPrintable(m_answers.boxes[0].text));
        QCOMPARE(readBytes(unified), old);
    }

    // Where the unified file cannot keep its sections, the question says
    // what a save over it would lose, text outside the sections too.
    void existingFileLosingSectionsIsTold()
    {
        QTemporaryDir dir;
        writePair(dir);
        const QString unified = dir.filePath(QStringLiteral("song.csd"));
        const QByteArray old =
            "; kept by hand\n<CsoundSynthesizer>\n<CsOptions>\n-odac\n</CsOptions>\n</CsoundSynthesizer>\n";
        writeFile(unified, old);
        MainWindow w;
        w.show();
        QVERIFY(w.openFile(dir.filePath(QStringLiteral("song.orc"))));
        m_answers.answers << Platform::MessageAnswer::Cancel;
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(m_answers.boxes[0].text.startsWith(unified + QStringLiteral(" already exists.\r\n\r\nSaving the new "
                                                                             "document over it would lose its "
                                                                             "<CsOptions> section and 1 line of "
                                                                             "text outside its sections.")),
                 qPrintable(m_answers.boxes[0].text));
        QCOMPARE(w.document()->path(), dir.filePath(QStringLiteral("song.orc")));
        QCOMPARE(readBytes(unified), old);
    }

    // An untitled document has to be saved first, for either direction.
    void untitledDocument()
    {
        MainWindow w;
        w.show();
        w.newFile(QString(), DocTypes::TypeUnified);
        QVERIFY(triggerMenuItem(w, kToPair));
        QCOMPARE(m_answers.texts(), QStringList(QStringLiteral("You should save the current document first.")));
        QVERIFY(m_answers.dialogs.isEmpty());

        m_answers.boxes.clear();
        w.newFile(QString(), DocTypes::TypeOrchestra);
        QVERIFY(triggerMenuItem(w, kToUnified));
        QCOMPARE(m_answers.texts(), QStringList(QStringLiteral("You should save the current document first.")));
        QCOMPARE(w.document()->type(), DocTypes::TypeOrchestra);
    }
};

QTEST_MAIN(tst_unifiedcommands)
#include "tst_unifiedcommands.moc"
