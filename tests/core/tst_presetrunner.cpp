// Running presets: what is started with which arguments and folder, the
// status line, the questions, saving first, refused names, second actions
// that wait for the first program, and a real Csound render.
#include "core/document/document.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "core/presets/presethost.h"
#include "core/presets/presetrunner.h"
#include "core/system/desktop.h"
#include "core/system/hiddenprogram.h"
#include "core/settings/settings.h"
#include "needs.h"
#include "testsettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QProcess>
#include <QScopeGuard>

namespace {

// Record of one call to the stubbed shellExec: what the runner handed to the shell, and what the
// test saw at that moment.
struct Started
{
    QString file;
    QStringList arguments;
    QString folder;
    int window = -1;
    // Filled from m_marker at the time of the call, and false while no marker is set. Comparing it
    // with a file the first program writes shows whether that program had ended before the second
    // action was handed over.
    bool firstMarkerExisted = false;
    QString verb; // "open": a document, never run
};

// Polls every 20 ms with QTest::qWait, so the event loop keeps running, until the file exists or
// the deadline passes (10 s by default). The existence check is repeated after the loop, so a file
// that appears just as the deadline runs out still counts.
bool appears(const QString &path, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QTest::qWait(20);
    return QFileInfo::exists(path);
}

// Lists the preset as a key with an empty value in the "Presets" section, then writes its keys
// into a section named after the preset, in the order given.
void writePreset(const QString &name, const QList<QPair<QString, QString>> &keys)
{
    SettingsStore::instance().write("Presets", name, QString());
    for (const auto &k : keys)
        SettingsStore::instance().write(name, k.first, k.second);
}

} // namespace

// Each test writes a preset into fresh settings and runs a new PresetRunner. It then checks what
// the stubbed host callbacks recorded in the members below: starts, message boxes, status text,
// saves, minimizes and editor openings.
class tst_presetrunner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Document m_document;
    PresetHost m_host;
    // Filled only by the stub shellExec. Tests that take the desktop's real shellExec leave it
    // empty.
    QList<Started> m_started;
    MessageBoxes m_boxes;
    QString m_status;
    int m_minimized = 0;
    // Returned by the stub shellExec. init resets it to a default-constructed result, and a test
    // sets a failed one to make every start fail.
    Shell::StartResult m_shellResult;
    int m_saved = 0;
    QStringList m_edited;
    // Answer given to mainWindowActive. saveFirstAndMinimize expects no saving or minimizing while
    // it is false.
    bool m_active = true;
    QString m_marker; // a file whose existence is noted when something is started

    // The blank in "my dir" makes every expanded path need quoting, which several tests rely on.
    QString folder() const { return m_dir.filePath("my dir"); }

    void resetSettings()
    {
        // Terminal is written empty so that no terminal is configured unless a test sets one
        // itself, as secondActionWaitsForTheProgramNotItsTerminal does.
        TestSettings::useFresh(m_dir.path());
        SettingsStore::instance().write("Options", "Terminal", "");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Created once for the whole run; init writes the document file into it before each test.
        QVERIFY(QDir(m_dir.path()).mkdir("my dir"));
        // Prepending makes Cancel the next answer given, ahead of any answers a test has queued.
        m_boxes.whileShown = [this](const MessageBoxes::Box &box) {
            if (box.text.contains("An error has occurred"))
                m_boxes.answers.prepend(Platform::MessageAnswer::Cancel); // no error mail
        };
        // Starts from the desktop host and replaces each callback the tests observe. Tests that
        // need real starting copy this host and take shellExec back from PresetHost::desktop().
        m_host = PresetHost::desktop();
        m_host.messagePresenter = m_boxes.presenter();
        m_host.document = &m_document;
        m_host.mainWindowActive = [this] { return m_active; };
        m_host.minimizeMainWindow = [this] { ++m_minimized; };
        m_host.saveDocument = [this] {
            ++m_saved;
            // Clearing the modified flag makes the stubbed save behave like a save that succeeded.
            m_document.setModified(false);
        };
        m_host.setStatusText = [this](const QString &t) { m_status = t; };
        m_host.openPresetEditor = [this](const QString &name) { m_edited << name; };
        m_host.shiftHeld = [] { return false; };
        // Behaves like a shell start. A result that did not start is handed to the failure handler
        // before it is returned, so the runner's failure path runs just as it would for a real
        // failed start.
        m_host.shellExec = [this](const QString &verb, const QString &file, const QStringList &args, const QString &dir,
                                  Shell::Show window, const Shell::FailureHandler &failed) {
            // The marker is checked at the moment of the call, not afterwards, so that the order
            // of the two actions shows.
            Started s{file, args, dir, int(window), !m_marker.isEmpty() && QFileInfo::exists(m_marker), verb};
            m_started << s;
            if (!m_shellResult.started() && failed)
                failed(m_shellResult);
            return m_shellResult;
        };
    }

    void init()
    {
        // resetSettings comes first, so each test sees only the presets and options it writes
        // itself.
        resetSettings();
        m_started.clear();
        m_boxes.clear();
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_status.clear();
        m_minimized = 0;
        m_saved = 0;
        m_edited.clear();
        m_active = true;
        m_marker.clear();
        m_shellResult = Shell::StartResult();
        // Only csound is set among the tool paths, so $CSOUND$ expands to /usr/bin/csound in every
        // test.
        m_host.tools = ToolPaths();
        m_host.tools.csound = "/usr/bin/csound";
        // Tests that move the document elsewhere are undone here: each test starts from the
        // unified "piece one.csd" in "my dir".
        m_document.setPath(folder() + "/piece one.csd");
        m_document.setType(DocTypes::TypeUnified);
        m_document.setModified(false);
        QFile f(m_document.path());
        // Opening for writing creates the file, or empties a file left by an earlier test; it is
        // closed when f goes out of scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Expects the Args line to be split into separate arguments, with a macro value that holds a
    // blank kept as one argument and without quotes. With no Folder key the program starts in its
    // own folder, here /usr/bin. The status line puts quotes back around arguments with blanks,
    // e.g. "Render: /usr/bin/csound -W -o "…/my dir/piece one.wav" …".
    void startsWithArgumentListAndShowsTheLine()
    {
        writePreset("Render", {{"Command", "$CSOUND$"}, {"Args", "-W -o $WAVE$ $DOCUMENT$"}, {"Window", "3"}});
        PresetRunner(m_host).runPreset("Render", false, false);
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started[0].file, QString("/usr/bin/csound"));
        QCOMPARE(m_started[0].arguments,
                 (QStringList{"-W", "-o", folder() + "/piece one.wav", folder() + "/piece one.csd"}));
        QCOMPARE(m_started[0].folder, QString("/usr/bin"));
        QCOMPARE(m_started[0].window, 3);
        QCOMPARE(m_status, "Render: /usr/bin/csound -W -o \"" + folder() + "/piece one.wav\" \"" + folder()
                               + "/piece one.csd\"");
        QVERIFY(m_boxes.isEmpty());
    }

    // A command that is the document, or another file a macro names, is
    // opened as a document ("open"), never run; any other command is what
    // the user means to run.
    void quotedCommandIsStartedUnquoted_data()
    {
        // The file column is relative to folder(). An empty verb means the command is started as a
        // program rather than opened.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("verb");
        QTest::addRow("the document") << "$DOCUMENT$" << "/piece one.csd" << "open";
        // The macro is matched regardless of case, and the quotes around it are dropped before
        // starting.
        QTest::addRow("the document, quoted") << "\"$document$\"" << "/piece one.csd" << "open";
        QTest::addRow("its wave file") << "$WAVE$" << "/piece one.wav" << "open";
        QTest::addRow("a program beside it") << "\"$DIR$/render.sh\"" << "/render.sh" << "";
        QTest::addRow("a program named after it") << "$NAME$.sh" << "/piece one.sh" << "";
    }
    void quotedCommandIsStartedUnquoted()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, verb);
        // Folder $DIR$ makes folder() the starting folder in every row, including the rows that
        // open a document.
        writePreset("Open", {{"Command", command}, {"Folder", "$DIR$"}});
        PresetRunner(m_host).runPreset("Open", false, false);
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started[0].file, folder() + file);
        QCOMPARE(m_started[0].folder, folder());
        // No Window key was written, so 1, a normal window, is expected.
        QCOMPARE(m_started[0].window, 1);
        QCOMPARE(m_started[0].verb, verb);
    }

    void bareProgramStartsInTheCurrentFolder()
    {
        writePreset("Ls", {{"Command", "ls"}});
        PresetRunner(m_host).runPreset("Ls", false, false);
        QCOMPARE(m_started.size(), 1);
        // A command with no path part gives no starting folder, unlike $CSOUND$ in the first test.
        QCOMPARE(m_started[0].folder, QString());
        // The status line keeps the blank after the command even when there are no arguments.
        QCOMPARE(m_status, QString("Ls: ls "));
    }

    void nothingToRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        // The number of message boxes expected. Only the reserved names give one; every other row
        // stops without asking anything.
        QTest::addColumn<int>("boxes");
        QTest::addRow("empty name") << "" << "ls" << 0;
        QTest::addRow("no command, even with ConfirmPresets") << "Empty" << "" << 0;
        // The only macro in the command expands to nothing here, so nothing is left to run.
        QTest::addRow("command that expands to nothing") << "Clip" << "$CLIP$" << 0;
        QTest::addRow("reserved name, any case") << "options" << "ls" << 1;
        QTest::addRow("reserved list name") << "Recent File List" << "ls" << 1;
    }

    void nothingToRun()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(int, boxes);
        // Confirmation is turned on, so any question the runner asked would be counted. A count of
        // zero shows the run stopped before it got that far.
        SettingsStore::instance().write("Options", "ConfirmPresets", "1");
        // Here the preset is not added to the Presets list. The "Empty" row writes no section at
        // all, and the empty name writes nothing.
        if (!name.isEmpty() && !command.isEmpty())
            SettingsStore::instance().write(name, "Command", command);
        PresetRunner(m_host).runPreset(name, false, false);
        QVERIFY(m_started.isEmpty());
        QCOMPARE(m_boxes.count(), boxes);
        if (boxes)
            QVERIFY(m_boxes.texts().first().contains(name));
    }

    void confirmPresetsShowsExpandedLine_data()
    {
        QTest::addColumn<Platform::MessageAnswer>("answer");
        QTest::addColumn<int>("starts");
        QTest::addRow("OK starts") << Platform::MessageAnswer::Ok << 1;
        QTest::addRow("Cancel starts nothing") << Platform::MessageAnswer::Cancel << 0;
    }

    void confirmPresetsShowsExpandedLine()
    {
        QFETCH(Platform::MessageAnswer, answer);
        QFETCH(int, starts);
        // The value "-1" turns confirmation on as well, since a box is expected for both answers.
        SettingsStore::instance().write("Options", "ConfirmPresets", "-1");
        writePreset("Play", {{"Command", "$CSOUND$"}, {"Args", "$DOCUMENT$"}});
        m_boxes.answer = answer;
        PresetRunner(m_host).runPreset("Play", false, false);
        QCOMPARE(m_boxes.count(), 1);
        QCOMPARE(m_boxes.boxes.first().title, QString("Play"));
        // The three parts are separated by pairs of CR LF, and the document path is quoted because
        // of its blank.
        QCOMPARE(m_boxes.texts().first(), "Command: /usr/bin/csound\r\n\r\nParameters: \"" + folder()
                                      + "/piece one.csd\"\r\n\r\nInitial Folder: /usr/bin");
        QCOMPARE(m_started.size(), starts);
    }

    void saveFirstAndMinimize_data()
    {
        QTest::addColumn<QString>("saveFirst");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("editOnly");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("minimizes");
        // Of the SaveFirst values, only "1" saves. "-1" and "true" do not, and an unmodified
        // document is never saved. Minimizing follows MinimizeOnPresets whatever SaveFirst holds,
        // but needs an active main window.
        QTest::addRow("1 saves a modified document") << "1" << true << true << false << 1 << 1;
        QTest::addRow("-1 does not save") << "-1" << true << true << false << 0 << 1;
        QTest::addRow("true does not save") << "true" << true << true << false << 0 << 1;
        QTest::addRow("unmodified is not saved") << "1" << false << true << false << 0 << 1;
        // Edit only opens the preset editor instead of starting anything, yet still saves and
        // minimizes first.
        QTest::addRow("edit only saves and minimizes too") << "1" << true << true << true << 1 << 1;
        QTest::addRow("main window not active: neither") << "1" << true << false << false << 0 << 0;
    }

    void saveFirstAndMinimize()
    {
        QFETCH(QString, saveFirst);
        QFETCH(bool, modified);
        QFETCH(bool, active);
        QFETCH(bool, editOnly);
        QFETCH(int, saves);
        QFETCH(int, minimizes);
        SettingsStore::instance().write("Options", "MinimizeOnPresets", "1");
        writePreset("Ls", {{"Command", "ls"}, {"SaveFirst", saveFirst}});
        m_document.setModified(modified);
        m_active = active;
        // The third argument selects edit only.
        PresetRunner(m_host).runPreset("Ls", false, editOnly);
        QCOMPARE(m_saved, saves);
        QCOMPARE(m_minimized, minimizes);
        QCOMPARE(m_started.size(), editOnly ? 0 : 1);
        QCOMPARE(m_edited, editOnly ? QStringList{"Ls"} : QStringList());
        // The status text is set only when something is started while the main window is active.
        // An inactive window still gets the start, but no status text.
        QCOMPARE(m_status.isEmpty(), !active || editOnly);
    }

    // The window state as the started program gets it, of the first action
    // and of the second; a value that is no 16-bit whole number is an error
    // told as such, and the action it belongs to is not started.
    void windowStates_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // null: missing
        QTest::addColumn<int>("window");     // -1: refused
        for (const QString key : {"Window", "2ndWindow"}) {
            QTest::addRow("%s missing", qPrintable(key)) << key << QString() << 1;
            QTest::addRow("%s maximised", qPrintable(key)) << key << "3" << 3;
            // A number outside 0 to 3 falls back to a normal window, not an error.
            QTest::addRow("%s other number: a normal window", qPrintable(key)) << key << "7" << 1;
            // 2.5 lies halfway, so it rounds to the even 2, not up to 3.
            QTest::addRow("%s half rounds to even", qPrintable(key)) << key << "2.5" << 2;
            QTest::addRow("%s a word", qPrintable(key)) << key << "abc" << -1;
            QTest::addRow("%s empty", qPrintable(key)) << key << "" << -1;
            QTest::addRow("%s beyond 16 bits", qPrintable(key)) << key << "40000" << -1;
        }
    }
    void windowStates()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, window);
        // When testing 2ndWindow, the first action is hidden (Window 0) and /usr/bin/true is the
        // second. The runner then starts the first itself and waits for it, and only the second
        // goes to the stub.
        const bool second = key == "2ndWindow";
        const QString ran = folder() + "/first.ran";
        // Removed first, so that the file's existence afterwards reflects this run only.
        QFile::remove(ran);
        QList<QPair<QString, QString>> keys{{"Command", "/usr/bin/touch"}, {"Args", '"' + ran + '"'}};
        if (second)
            keys.append({{"Window", "0"}, {"2ndCommand", "/usr/bin/true"}});
        // A null stored value writes no key at all, unlike the empty string, which is written and
        // refused.
        if (!stored.isNull())
            keys.append({key, stored});
        writePreset("Touch", keys);
        QStringList errors;
        // The copy gets its own reportError, which captures errors, a local list, by reference.
        // m_host is left unchanged for the tests that follow.
        PresetHost host = m_host;
        host.reportError = [&errors](const QString &description) { errors << description; };
        PresetRunner(host).runPreset("Touch", false, false);
        // Bad window states go to reportError and never to a message box.
        QVERIFY(m_boxes.isEmpty());
        if (window < 0) {
            // Told as the second action's once the first has run.
            const QString what = second ? "The second action of the preset Touch" : "The preset Touch";
            QCOMPARE(errors, QStringList{what + " cannot run: its window state (" + key + ") is \"" + stored
                                         + "\", where a whole number is wanted: 0 Hidden, 1 Normal, 2 Minimized or "
                                           "3 Maximized."});
            QVERIFY(m_started.isEmpty());
            // A second action's is read once the first program has ended.
            QCOMPARE(QFileInfo::exists(ran), second);
            return;
        }
        QVERIFY(errors.isEmpty());
        // The first action of a preset with a second one is started and
        // waited for here; the second, as a first without one, goes to the
        // shell.
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started[0].file, second ? QString("/usr/bin/true") : QString("/usr/bin/touch"));
        QCOMPARE(m_started[0].window, window);
    }

    void failedStartsAreReported_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addRow("first action") << "";
        QTest::addRow("second action") << "/usr/bin/touch";
    }

    void failedStartsAreReported()
    {
        QFETCH(QString, second);
        writePreset("Gone", {{"Command", second.isEmpty() ? "/no/such/program" : "/bin/true"},
                             {"2ndCommand", second}, {"Window", "0"}});
        m_shellResult = Shell::StartResult::failed(Shell::StartResult::Failure::FileNotFound);
        PresetRunner(m_host).runPreset("Gone", false, false);
        QCOMPARE(m_started.size(), 1);
        // The message names the command whose start failed: the missing program in the first row,
        // the second action's command in the second.
        QCOMPARE(m_boxes.texts(), QStringList{"Cannot execute preset Gone. \"" + (second.isEmpty() ? "/no/such/program" : second)
                                      + "\" was not found."});
    }

    // A document goes to the desktop's handler (xdg-open), which may give up
    // only once it has run: for want of a program for the type, or because
    // the program it started failed. Each is told as it is.
    void documentWhoseHandlerFailsIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("why"); // %1: the document
        // A document's handler ending with exit code 3 is expected to be told as no program for
        // its type. In this row the command is the document's literal path, filled in by arg
        // below.
        QTest::addRow("no program for the type") << "%1" << 3 << false << "No program is set to open \"%1\".";
        QTest::addRow("the document as the command, its program failed")
            << "$DOCUMENT$" << 4 << false
            << "\"%1\" was handed to the desktop's handler, and xdg-open failed with exit code 4.";
        QTest::addRow("the handler ended by a signal")
            << "$DOCUMENT$" << -1 << true
            << "\"%1\" was handed to the desktop's handler, and xdg-open was ended before it finished.";
    }
    void documentWhoseHandlerFailsIsReported()
    {
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(QString, why);
        const QString notes = folder() + "/notes.txt";
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.setPermissions(f.permissions() | QFile::ExeOwner); // executable by accident: opened all the same
        f.close();
        m_document.setPath(notes);
        m_document.setType(DocTypes::TypeText);
        writePreset("Notes", {{"Command", command.arg(notes)}});
        QList<QUrl> handed;
        // The stub records the URL, returns true at once, and reports the failure only later.
        Platform::desktopServices().openUrl = [&](const QUrl &url, const Platform::HandlerFailed &failed) {
            handed << url;
            // singleShot(0) delivers the failure on the event loop after runPreset has returned,
            // so the box can only appear once QTRY_COMPARE spins the loop.
            QTimer::singleShot(0, [=] { failed(Platform::HandlerEnd{"/usr/bin/xdg-open", exitCode, crashed}); });
            return true;
        };
        PresetHost real = m_host;
        // The desktop's shellExec is needed here, because the stub would never reach openUrl.
        real.shellExec = PresetHost::desktop().shellExec;
        PresetRunner(real).runPreset("Notes", false, false);
        QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(notes)});
        QTRY_COMPARE(m_boxes.texts(), QStringList{"Cannot execute preset Notes. " + why.arg(notes)});
        // The hook is shared by the whole process, so it is emptied again for later tests.
        Platform::desktopServices().openUrl = {};
    }

    // The document as the command of a preset that waits for it: there is
    // no program to wait for, even when the file is executable.
    void documentIsNoProgramToWaitFor()
    {
        const QString script = folder() + "/tune.csd";
        const QString ran = folder() + "/tune ran";
        QFile::remove(ran);
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The script is a shell script under a .csd name with its execute bit set. If anything
            // ran it, the marker file would appear.
            f.write("#!/bin/sh\ntouch \"" + QFile::encodeName(ran) + "\"\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        m_document.setPath(script);
        // Window 0 together with a second command would make the runner wait for the first action.
        // It is expected to refuse, with no program to wait for.
        writePreset("Chain", {{"Command", "$DOCUMENT$"}, {"Window", "0"}, {"2ndCommand", "/usr/bin/touch"}});
        PresetHost real = m_host;
        real.shellExec = PresetHost::desktop().shellExec;
        PresetRunner(real).runPreset("Chain", false, false);
        QCOMPARE(m_boxes.texts(),
                 QStringList{"Cannot execute preset Chain. \"" + script + "\" is no program that can be started."});
        // Gives a wrongly started script time to create its marker before its absence is checked.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(ran));
    }

    // A bare command is found through PATH alone: a program of that name
    // beside the document, where the preset starts, never runs; with a
    // second action too.
    void bareCommandIsNeverTheOneBesideTheDocument_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addRow("alone") << "";
        QTest::addRow("before a second action") << "/usr/bin/touch";
    }
    void bareCommandIsNeverTheOneBesideTheDocument()
    {
        QFETCH(QString, second);
        // Relies on no program of this name being found through PATH, so "not found" is the only
        // right outcome.
        const QString planted = folder() + "/kantrel-csound";
        const QString ran = folder() + "/planted ran";
        QFile::remove(ran);
        {
            QFile f(planted);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("#!/bin/sh\ntouch \"" + QFile::encodeName(ran) + "\"\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // Removes the planted script however the test ends, even when a check fails early.
        const auto back = qScopeGuard([planted] { QFile::remove(planted); });
        // Folder $DIR$ makes the starting folder the very folder that holds the planted program.
        writePreset("Render", {{"Command", "kantrel-csound"}, {"Args", "$DOCUMENT$"}, {"Folder", "$DIR$"},
                               {"Window", "0"}, {"2ndCommand", second}});
        PresetHost real = m_host;
        real.shellExec = PresetHost::desktop().shellExec;
        PresetRunner(real).runPreset("Render", false, false);
        QCOMPARE(m_boxes.texts(), QStringList{"Cannot execute preset Render. \"kantrel-csound\" was not found."});
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(ran));
    }

    void secondActionThatCannotStart()
    {
        // The first command is an absolute path that does not exist, with a second action after
        // it. The runner reports it without calling the shell, and does not minimize, although in
        // secondActionWaitsForTheFirst it minimizes without any setting.
        writePreset("Broken", {{"Command", folder() + "/no-such-program"}, {"2ndCommand", "/usr/bin/touch"}});
        PresetRunner(m_host).runPreset("Broken", false, false);
        QCOMPARE(m_boxes.texts(), QStringList{"Cannot execute preset Broken. \"" + folder() + "/no-such-program\" was not found."});
        QVERIFY(m_started.isEmpty());
        QCOMPARE(m_minimized, 0);
    }

    // The first program is a script in a folder with a blank, reached through
    // a quoted macro value; the second action is handed over only after the
    // script has ended (its marker exists by then).
    void secondActionWaitsForTheFirst()
    {
        const QString script = folder() + "/slow step.sh";
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script sleeps 0.4 s, then writes the file named by its first argument. The
            // marker therefore exists only once the script has ended.
            f.write("#!/bin/sh\nsleep 0.4\necho done > \"$1\"\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // With the script as the document, $DIR$ is folder() and $NAME$ is "slow step".
        m_document.setPath(script);
        m_document.setType(DocTypes::TypeText);
        m_marker = folder() + "/first done";
        writePreset("Chain", {{"Command", "\"$DIR$/slow step.sh\""},
                              {"Args", "\"$DIR$/first done\""},
                              {"Window", "0"},
                              {"2ndCommand", "/usr/bin/touch"},
                              {"2ndArgs", "$NAME$.second"},
                              {"2ndWindow", "2"}});
        PresetRunner(m_host).runPreset("Chain", false, false);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(m_minimized, 1);
        QCOMPARE(m_started.size(), 1);
        QVERIFY(m_started[0].firstMarkerExisted);
        QCOMPARE(m_started[0].file, QString("/usr/bin/touch"));
        // "$NAME$.second" expands to one argument, blank included, without quotes.
        QCOMPARE(m_started[0].arguments, QStringList{folder() + "/slow step.second"});
        QCOMPARE(m_started[0].folder, QString()); // not the command's folder
        QCOMPARE(m_started[0].window, 2);
        QCOMPARE(m_status, "Chain 2nd action: /usr/bin/touch " + folder() + "/slow step.second");
    }

    // A visible first program goes to the terminal, whose launcher may hand
    // it to a server and return at once, or run nothing at all (the program
    // then runs on our console): either way the second action waits for the
    // program itself.
    void secondActionWaitsForTheProgramNotItsTerminal_data()
    {
        QTest::addColumn<QByteArray>("launcher");
        QTest::addColumn<QString>("note"); // what the console says first
        // This launcher drops -e and starts the program detached in the background with setsid,
        // then exits 0 at once. Waiting on the launcher would let the second action in too early.
        QTest::addRow("launcher that returns at once")
            << QByteArray("#!/bin/sh\n[ \"$1\" = -e ] && shift\nsetsid \"$@\" </dev/null >/dev/null 2>&1 &\nexit 0\n")
            << QString();
        // This terminal fails before running anything, so the program runs on the console, and a
        // single note goes to the console presenter.
        QTest::addRow("terminal that runs nothing")
            << QByteArray("#!/bin/sh\necho 'cannot open display' >&2\nexit 1\n")
            << "The terminal terminal failed with exit code 1 before it could run slow step.sh, which runs in this "
               "window instead. It said:\ncannot open display\n";
    }
    void secondActionWaitsForTheProgramNotItsTerminal()
    {
        QFETCH(QByteArray, launcher);
        QFETCH(QString, note);
        QStringList notes;
        // Collects what would be shown on the console. The guard below removes the presenter
        // however the test ends.
        Shell::installConsolePresenter([&notes](QProcess *, Shell::Show, const QString &n) { notes << n; });
        const auto back = qScopeGuard([] { Shell::installConsolePresenter({}); });
        auto writeScript = [](const QString &path, const QByteArray &text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        };
        const QString terminal = m_dir.filePath("terminal");
        writeScript(terminal, launcher);
        // The terminal setting is the quoted launcher path followed by -e.
        SettingsStore::instance().write("Options", "Terminal", "\"" + terminal + "\" -e");
        const QString script = folder() + "/slow step.sh";
        writeScript(script, "#!/bin/sh\nsleep 0.6\necho done > \"$1\"\n");
        m_marker = folder() + "/first done";
        // The same marker path is used by secondActionWaitsForTheFirst, so a leftover file would
        // make the check below meaningless.
        QFile::remove(m_marker);
        writePreset("Chain", {{"Command", script},
                              {"Args", "\"" + m_marker + "\""},
                              {"Window", "1"},
                              {"2ndCommand", "/usr/bin/touch"},
                              {"2ndArgs", "second"}});
        PresetRunner(m_host).runPreset("Chain", false, false);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
        QCOMPARE(m_started.size(), 1);
        // The script sleeps 0.6 s before it writes the marker. The marker existing when the second
        // action was handed over shows the runner waited for the script itself, not for the
        // launcher.
        QVERIFY(m_started[0].firstMarkerExisted);
        QCOMPARE(m_minimized, 1);
        QCOMPARE(notes, note.isEmpty() ? QStringList{} : QStringList{note});
    }

    // A hidden program that fails is reported with its exit code and its
    // last lines, whether the preset starts it alone or waits for it before
    // its second action (which still runs).
    void hiddenFailureIsReported_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addRow("alone") << false;
        QTest::addRow("before a second action") << true;
    }
    void hiddenFailureIsReported()
    {
        QFETCH(bool, second);
        const QString script = folder() + "/failing step.sh";
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The script writes two lines to stderr, the first naming its argument (the document
            // path), and exits with 4.
            f.write("#!/bin/sh\necho \"cannot read $1\" >&2\necho 'Parsing failed' >&2\nexit 4\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        QList<QPair<QString, QString>> keys{{"Command", script}, {"Args", "$DOCUMENT$"}, {"Window", "0"}};
        const QString marker = folder() + "/second ran";
        QFile::remove(marker);
        if (second)
            keys << qMakePair(QString("2ndCommand"), QString("/usr/bin/touch"))
                 << qMakePair(QString("2ndArgs"), "\"" + marker + "\"") << qMakePair(QString("2ndWindow"), QString("0"));
        writePreset("Render", keys);
        QList<Shell::HiddenFailure> failures;
        // Reports of failed hidden programs arrive asynchronously through this presenter.
        Shell::installHiddenFailurePresenter([&](const Shell::HiddenFailure &f) { failures << f; });
        PresetHost real = m_host;
        real.shellExec = PresetHost::desktop().shellExec;
        PresetRunner(real).runPreset("Render", false, false);
        // Up to 20 s is allowed, because the report comes only after the script has ended.
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 20000);
        Shell::installHiddenFailurePresenter({});
        QCOMPARE(failures[0].program, script);
        QCOMPARE(failures[0].exitCode, 4);
        // The last lines are joined with newlines and carry no trailing newline.
        QCOMPARE(failures[0].lastLines, "cannot read " + m_document.path() + "\nParsing failed");
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
        if (second)
            QVERIFY(appears(marker));
    }

    // A real render: csound writes the sound file beside the unified document
    // and the second action (touch, through the desktop) runs after it.
    void rendersWithRealCsound()
    {
        KANTREL_NEED(Needs::program("/usr/bin/csound"));
        const QString csd = folder() + "/sine tone.csd";
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(csd);
        QVERIFY(QFile::copy(QStringLiteral(KANTREL_SOURCE_DIR) + "/tests/fixtures/presets/sine.csd", csd));
        m_document.setPath(csd);
        m_document.setType(DocTypes::TypeUnified);
        const QString wav = folder() + "/sine tone.wav";
        const QString marker = folder() + "/rendered.marker";
        QFile::remove(wav);
        QFile::remove(marker);
        // $ORCHESTRA$ and $SCORE$ are both given for the unified document, and the wave file goes
        // beside it.
        writePreset("Csound", {{"Command", "$CSOUND$"},
                               {"Args", "-W -o $WAVE$ $ORCHESTRA$ $SCORE$"},
                               {"Window", "0"},
                               {"2ndCommand", "/usr/bin/touch"},
                               {"2ndArgs", "$DIR$/rendered.marker"},
                               {"2ndWindow", "0"}});
        PresetHost real = m_host;
        real.shellExec = PresetHost::desktop().shellExec;
        PresetRunner(real).runPreset("Csound", false, false);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
        // The sound file is complete as soon as the run returns.
        QFile sound(wav);
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray head = sound.read(12);
        QVERIFY(head.startsWith("RIFF"));
        // The RIFF size field is bytes 4 to 7, read little-endian. The last byte is widened to
        // quint32 before the shift by 24, so a set high bit cannot reach the sign of an int.
        // Example: 16000 bytes of data behind a 44-byte header give a file of 16044 bytes and a
        // field of 16036.
        const quint32 riffSize = quint8(head[4]) | quint8(head[5]) << 8 | quint8(head[6]) << 16
                                 | quint32(quint8(head[7])) << 24;
        // The field counts everything after the first 8 bytes, so it equals the file size minus 8
        // only when the file was finished.
        QCOMPARE(qint64(riffSize) + 8, sound.size());
        QVERIFY(sound.size() > 44 + 2 * 8000); // 0.2 s at 44.1 kHz
        QVERIFY(appears(marker));
        // The marker is no older than the wave file, which shows the second action ran after the
        // render.
        QVERIFY(QFileInfo(marker).lastModified() >= QFileInfo(wav).lastModified());
    }
};

QTEST_MAIN(tst_presetrunner)
#include "tst_presetrunner.moc"
