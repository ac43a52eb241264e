// The Run Csound dialog's model: the fields it opens with, the argument
// list and start folder of a run, and what it stores after Csound started.
#include "core/document/document.h"
#include "core/presets/presethost.h"
#include "core/presets/runcsoundmodel.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "core/system/toolpaths.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every test shares one temporary folder, which has a "my work" folder with a blank in its name,
// and one Document and PresetHost. initTestCase wires them together once, and each test first
// calls freshSettings so that stored options and recent lines from earlier tests do not carry
// over.
class tst_runcsoundmodel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // RunCsoundModel reads this document's path and type through m_host.document.
    Document m_document;
    PresetHost m_host;
    // Records message texts instead of showing them and answers Ok, so tests can check which
    // messages a call raised.
    MessageBoxes m_boxes;

    // The blank in "my work" checks that paths with blanks stay one argument.
    QString folder() const { return m_dir.filePath("my work"); }
    // Creates an empty file and returns its path. The file closes when f leaves scope, and a
    // failed open goes unchecked.
    QString make(const QString &name)
    {
        const QString path = folder() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    // Clearing the recorded messages makes each later isEmpty check cover only the current test.
    void freshSettings()
    {
        TestSettings::useFresh(m_dir.path());
        m_boxes.clear();
    }

private Q_SLOTS:
    // Runs once before all tests; mkdir fails if "my work" already exists, so the folder must be
    // new.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir("my work"));
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_host.messagePresenter = m_boxes.presenter();
        m_host.document = &m_document;
        // Every environment lookup gives an empty string, so the machine's variables cannot change
        // a run.
        m_host.environment = [](const QString &) { return QString(); };
    }

    void argumentList_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QStringList>("arguments");
        // The flags line is split at blanks, and the orchestra and score fields follow as one
        // argument each.
        QTest::addRow("flags, orchestra and score")
            << "" << "-W -o test.wav" << "/w/piece.orc" << "/w/piece.sco"
            << QStringList{"-W", "-o", "test.wav", "/w/piece.orc", "/w/piece.sco"};
        QTest::addRow("a path with blanks stays one argument")
            << "" << "-W" << "/My Files/x.orc" << "/My Files/x.sco"
            << QStringList{"-W", "/My Files/x.orc", "/My Files/x.sco"};
        QTest::addRow("quotes around a field are taken off")
            << "" << "" << "\"/My Files/x.orc\"" << "" << QStringList{"/My Files/x.orc"};
        // With a unified file the score field is empty and adds nothing.
        QTest::addRow("unified file: no score argument")
            << "/my dir/piece.csd" << "-d" << "/my dir/piece.csd" << "" << QStringList{"-d", "/my dir/piece.csd"};
        QTest::addRow("a blank score field is no argument")
            << "" << "-d" << "/w/a.csd" << "   " << QStringList{"-d", "/w/a.csd"};
        // $WAVE$ becomes the document's path with .wav for .csd, "/my dir/piece one.wav", and that
        // value is not split at its blanks.
        QTest::addRow("a macro's value with blanks stays one argument")
            << "/my dir/piece one.csd" << "-W -o $WAVE$" << "/my dir/piece one.csd" << ""
            << QStringList{"-W", "-o", "/my dir/piece one.wav", "/my dir/piece one.csd"};
        // Quotes group words and are dropped, even in the middle of a word: --omacro:X="1 2" gives
        // --omacro:X=1 2.
        QTest::addRow("quoted words of the flags line")
            << "" << "-o \"a b.wav\" --omacro:X=\"1 2\"" << "" << ""
            << QStringList{"-o", "a b.wav", "--omacro:X=1 2"};
        // No shell reads the line: ";" and "$(...)" stay literal, and splitting happens only at
        // blanks.
        QTest::addRow("shell characters are plain text")
            << "" << "-o out.wav;rm -f x $(true)" << "" << ""
            << QStringList{"-o", "out.wav;rm", "-f", "x", "$(true)"};
    }
    void argumentList()
    {
        QFETCH(QString, document);
        QFETCH(QString, flags);
        QFETCH(QString, orchestra);
        QFETCH(QString, score);
        QFETCH(QStringList, arguments);
        freshSettings();
        m_document.setPath(document);
        RunCsoundModel model(m_host);
        QStringList out;
        QVERIFY(model.arguments(flags, orchestra, score, out));
        QCOMPARE(out, arguments);
        // A successful run raises no message.
        QVERIFY(m_boxes.isEmpty());
    }

    // A macro with no value stops the run with its message.
    void aMacroWithoutValueStops()
    {
        freshSettings();
        // With no document path, WAVE has nothing to derive from, so prepare fails and the message
        // is shown.
        m_document.setPath(QString());
        RunCsoundModel model(m_host);
        RunCsoundModel::Run run;
        QVERIFY(!model.prepare("-o $WAVE$", run));
        QCOMPARE(m_boxes.texts(), QStringList{"WAVE macro returned empty string."});
    }

    void startFolder_data()
    {
        QTest::addColumn<bool>("documentFolder");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        // With documentFolder set, the run starts in the document's folder. Without it, the run
        // starts in the program's folder, and an empty result means the current folder.
        QTest::addRow("document") << true << "/w/my dir/a.orc" << "/usr/bin/csound" << "/w/my dir";
        QTest::addRow("compiler") << false << "/w/my dir/a.orc" << "/usr/bin/csound" << "/usr/bin";
        QTest::addRow("untitled document: the current folder") << true << "" << "/usr/bin/csound" << "";
        QTest::addRow("a bare program name: the current folder") << false << "/w/a.orc" << "csound" << "";
    }
    void startFolder()
    {
        QFETCH(bool, documentFolder);
        QFETCH(QString, document);
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QCOMPARE(RunCsoundModel::startFolder(documentFolder, document, program), folder);
    }

    // The program of a run: Csound, or the second Csound.
    void theProgramOfARun()
    {
        freshSettings();
        m_host.tools.csound = "/usr/bin/csound";
        // The second Csound path is cleared, so with useCsound2 set, prepare leaves run.program
        // empty.
        m_host.tools.csound2.clear();
        m_document.setPath(folder() + "/a.csd");
        RunCsoundModel model(m_host);
        // The orchestra field is the document itself, a .csd, so it follows the flags as the only
        // file argument.
        model.orchestra = m_document.path();
        RunCsoundModel::Run run;
        QVERIFY(model.prepare("-d", run));
        QCOMPARE(run.program, QString("/usr/bin/csound"));
        // The document's folder, since documentFolder defaults to true after fresh settings.
        QCOMPARE(run.folder, folder());
        QCOMPARE(run.arguments, (QStringList{"-d", folder() + "/a.csd"}));
        model.useCsound2 = true;
        QVERIFY(model.prepare("-d", run));
        QCOMPARE(run.program, QString()); // not set: the dialog asks for it
        // Restores the tools so later tests do not see this Csound path.
        m_host.tools = ToolPaths();
    }

    // The fields the dialog opens with, by the document's type.
    void openingFields_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("others"); // files beside it
        QTest::addColumn<QString>("orchestra");
        QTest::addColumn<QString>("score");
        QTest::addRow("orchestra with its score") << "a.orc" << QStringList{"a.sco"} << "a.orc" << "a.sco";
        QTest::addRow("orchestra with a similar score") << "b.orc" << QStringList{"b2.sco"} << "b.orc" << "b2.sco";
        QTest::addRow("orchestra alone") << "c.orc" << QStringList{} << "c.orc" << "";
        QTest::addRow("score finds its orchestra") << "d.sco" << QStringList{"d.orc"} << "d.orc" << "d.sco";
        // A unified or plain text document ignores a score lying beside it.
        QTest::addRow("unified file") << "e.csd" << QStringList{"e.sco"} << "e.csd" << "";
        QTest::addRow("other text") << "f.txt" << QStringList{"f.sco"} << "f.txt" << "";
        QTest::addRow("untitled") << "" << QStringList{} << "" << "";
    }
    void openingFields()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, others);
        QFETCH(QString, orchestra);
        QFETCH(QString, score);
        freshSettings();
        // The folder is rebuilt for each row, so files from earlier rows cannot become candidates.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        for (const QString &o : others)
            make(o);
        const QString path = document.isEmpty() ? QString() : make(document);
        m_document.setPath(path);
        // The type is set on its own, apart from the path, so it is derived here from the
        // extension to match each row.
        m_document.setType(document.endsWith(".orc")   ? DocTypes::TypeOrchestra
                           : document.endsWith(".sco") ? DocTypes::TypeScore
                           : document.endsWith(".csd") ? DocTypes::TypeUnified
                                                       : DocTypes::TypeText);
        // The line pushed before open comes back in recentLines.
        Settings::pushToList(SettingList::RecentCommandLines, "-W");
        RunCsoundModel model(m_host);
        model.open();
        // Rows name files relative to the folder; an empty name stays empty.
        auto full = [this](const QString &name) { return name.isEmpty() ? name : folder() + "/" + name; };
        QCOMPARE(model.orchestra, full(orchestra));
        QCOMPARE(model.score, full(score));
        QCOMPARE(model.recentLines, QStringList{"-W"});
        QVERIFY(m_boxes.isEmpty());
    }

    // Options as stored and read back; the recent lines as a list of 12.
    void whatARunStores()
    {
        freshSettings();
        RunCsoundModel model(m_host);
        model.open();
        // Fresh settings give these defaults: the second Csound and save-first off, the document's
        // folder on.
        QVERIFY(!model.useCsound2 && !model.saveFirst && model.documentFolder);
        // Thirteen lines into a list that keeps twelve, newest first: "-line1" drops out and
        // "-line2" comes last.
        for (int i = 1; i <= 12; ++i)
            model.remember(QStringLiteral("-line%1").arg(i));
        model.useCsound2 = true;
        model.documentFolder = false;
        model.remember("-line13");
        // Options are stored by remember with the values they had then. Booleans are stored as "1"
        // and "0" here, but ManualInitialFolder stores true as "-1".
        QCOMPARE(SettingsStore::instance().read("Options", "ManualCsound2"), QString("1"));
        QCOMPARE(SettingsStore::instance().read("Options", "ManualSaveFirst"), QString("0"));
        QCOMPARE(SettingsStore::instance().read("Options", "ManualInitialFolder"), QString("0"));
        QStringList lines = Settings::readList(SettingList::RecentCommandLines);
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.first(), QString("-line13"));
        QCOMPARE(lines.last(), QString("-line2"));
        // The expected top three are "-LINE8", "-line9", "-line13": the empty line adds nothing
        // and the older "-line9" entry is gone.
        model.remember("-line9");  // moves up without a duplicate
        model.remember("-LINE8");  // another letter case is another line
        model.remember("");        // changes nothing
        lines = Settings::readList(SettingList::RecentCommandLines);
        QCOMPARE(lines.mid(0, 3), (QStringList{"-LINE8", "-line9", "-line13"}));
        QCOMPARE(lines.count("-line9"), 1);
        model.documentFolder = true;
        model.remember("-x");
        QCOMPARE(SettingsStore::instance().read("Options", "ManualInitialFolder"), QString("-1"));
        // open reads the stored options back into the model.
        model.open();
        QVERIFY(model.useCsound2 && model.documentFolder);
    }
};

QTEST_MAIN(tst_runcsoundmodel)
#include "tst_runcsoundmodel.moc"
