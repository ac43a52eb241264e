// Opening documents and starting programs: what is started with which
// arguments, and real starts.
#include "core/system/desktop.h"
#include "core/settings/settingsstore.h"
#include "core/settings/settings.h"
#include "core/system/hiddenprogram.h"
#include "core/system/shellexec.h"
#include "core/system/terminalstart.h"
#include "testsettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Shell::ShellExecPlan;
using Shell::Show;
using Failure = Shell::StartResult::Failure;
// Declared as metatypes so the enums can be test-data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Show)

namespace {

// Polls for the path every 20 ms for up to 10 seconds, running the event loop, and answers whether
// it exists at the end; detached starts write their files some time after the call returns.
bool appears(const QString &path)
{
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QTest::qWait(20);
    return QFileInfo::exists(path);
}

} // namespace

// The test object owns a temporary folder shared by every test, and a desktop handler that records
// the URLs it is handed instead of opening them.
class tst_shellexec : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full path of touch as found in PATH, which is what a plan for the bare name "touch" must
    // name.
    QString m_touch;
    // Every URL handed to the desktop handler; init empties it before each test row.
    QList<QUrl> m_opened;
    // What the installed handler answers: false means the desktop has no handler for the URL.
    bool m_desktopWorks = true;

    // An empty value is not the same as no value: with "" a visible program goes to the console,
    // while a removed key (see defaultTerminal) makes the plan look for x-terminal-emulator.
    void setTerminal(const QString &value) { SettingsStore::instance().write("Options", "Terminal", value); }

    // A desktop whose handler takes every address, or none.
    void installDesktop()
    {
        // The HandlerFailed callback is ignored, so a URL accepted here is never reported as
        // failed later; handlerThatFailsLaterIsTold replaces this handler and calls installDesktop
        // again afterwards.
        Platform::desktopServices().openUrl = [this](const QUrl &url, const Platform::HandlerFailed &) {
            m_opened.append(url);
            return m_desktopWorks;
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Several expected plans compare against this path, so the test stops here when touch is
        // not on PATH.
        m_touch = QStandardPaths::findExecutable("touch");
        QVERIFY(!m_touch.isEmpty());
        // The settings helper is given the temporary folder's path before any test writes the
        // Terminal setting.
        TestSettings::useFresh(m_dir.path());
        installDesktop();
        // Opening for writing is enough to create notes.txt empty; the target rows only need it to
        // exist.
        QFile text(m_dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // Executable but with no "#!" line, so it must be opened as a document rather than
        // started.
        QFile fake(m_dir.filePath("fake-program"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not really a program\n");
        fake.setPermissions(fake.permissions() | QFile::ExeOwner);
        QVERIFY(QDir(m_dir.path()).mkdir("sub dir"));
        // A unified file that is also a script, executable: a data file with
        // the execute bit, or a program planted beside the document.
        QFile tune(m_dir.filePath("tune.csd"));
        QVERIFY(tune.open(QIODevice::WriteOnly));
        // If the file is ever run as a script, it creates tune.csd.ran beside itself.
        tune.write("#!/bin/sh\ntouch \"$0.ran\"\n<CsoundSynthesizer>\n");
        tune.setPermissions(tune.permissions() | QFile::ExeOwner);
    }

    // The handler captures this, so it is cleared before the test object goes away.
    void cleanupTestCase()
    {
        Platform::desktopServices().openUrl = {};
        TestSettings::release();
    }

    // Every row starts with a working desktop, no recorded URLs and an empty terminal setting, so
    // a visible start goes to the console unless the row sets a terminal.
    void init()
    {
        m_opened.clear();
        m_desktopWorks = true;
        setTerminal("");
    }

    void argumentsSplit_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("arguments");
        // The rows work through the splitting rules: blanks and tabs separate, quotes group
        // without being kept, "" keeps an empty argument in its place, and three quotes in a row
        // give one literal quote, so """hi""" becomes "hi".
        QTest::addRow("none") << "" << QStringList{};
        QTest::addRow("runs of blanks") << "  -d   -o  out.wav " << QStringList{"-d", "-o", "out.wav"};
        QTest::addRow("quoted path with blanks") << "-o \"/my music/out file.wav\" piece.csd"
                                                 << QStringList{"-o", "/my music/out file.wav", "piece.csd"};
        QTest::addRow("empty quoted argument keeps its place") << "-o \"\" piece.csd" << QStringList{"-o", "", "piece.csd"};
        QTest::addRow("only an empty quoted argument") << "\"\"" << QStringList{""};
        QTest::addRow("quotes inside a word join it") << "a\"b c\"d e" << QStringList{"ab cd", "e"};
        QTest::addRow("unclosed quote runs to the end") << "a \"b c" << QStringList{"a", "b c"};
        QTest::addRow("tabs separate") << "a\tb" << QStringList{"a", "b"};
        QTest::addRow("triple quote is a literal quote") << "say \"\"\"hi\"\"\"" << QStringList{"say", "\"hi\""};
        // Shell characters are split only at blanks and never expanded; each piece reaches the
        // program as plain text.
        QTest::addRow("shell characters stay text") << "$(rm -rf ~); echo `id` | cat > x &"
                                                    << QStringList{"$(rm", "-rf", "~);", "echo", "`id`", "|", "cat",
                                                                   ">", "x", "&"};
    }

    void argumentsSplit()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, arguments);
        // Hidden never uses a terminal and no folder is given, so the split list must come through
        // as the whole argument list, with touch as the program.
        const ShellExecPlan plan =
            Shell::planShellExec("", "touch", Shell::splitParameters(parameters), QString(), Show::Hidden);
        QCOMPARE(plan.action, ShellExecPlan::Action::StartProgram);
        QCOMPARE(plan.program, m_touch);
        QCOMPARE(plan.arguments, arguments);
        QVERIFY(!plan.inTerminal);
    }

    void windowStates_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<Show>("show");
        QTest::addColumn<QString>("program");   // looked up in PATH; "touch": the program itself
        QTest::addColumn<QStringList>("before"); // arguments before the program's own
        QTest::addColumn<bool>("console");
        // A terminal is set, but Hidden ignores it: touch is started directly and needs no
        // console.
        QTest::addRow("hidden never uses the terminal") << "env -e" << Show::Hidden << "touch" << QStringList{}
                                                        << false;
        // No marker in the plan: the start makes one.
        const QStringList wrapped = Shell::terminalWrapper() + QStringList{QString(), m_dir.path(), m_touch};
        // The terminal runs the wrapper, then an empty argument, the working folder and touch's
        // full path, the same layout terminalKeepsAFailureOpen feeds the wrapper by hand; with the
        // setting "env -e", the "-e" comes first.
        QTest::addRow("normal runs in the terminal") << "env -e" << Show::Normal << "env"
                                                     << QStringList{"-e"} + wrapped << false;
        QTest::addRow("minimised runs in the terminal") << "env -e" << Show::Minimized << "env"
                                                        << QStringList{"-e"} + wrapped << false;
        QTest::addRow("maximised runs in the terminal") << "env -e" << Show::Maximized << "env"
                                                        << QStringList{"-e"} + wrapped << false;
        // A terminal named by its full path has no options here, so only the wrapper comes before
        // the program's arguments.
        QTest::addRow("terminal named by full path") << "/usr/bin/env" << Show::Normal << "/usr/bin/env" << wrapped
                                                     << false;
        // A terminal that PATH does not hold leaves touch to run directly, with inConsole set.
        QTest::addRow("missing terminal: on our console") << "no-such-terminal-xyz -e" << Show::Normal << "touch"
                                                          << QStringList{} << true;
        QTest::addRow("no terminal set: on our console") << "" << Show::Normal << "touch" << QStringList{} << true;
        // Hidden with no terminal neither wraps the program nor needs the console.
        QTest::addRow("hidden without a terminal: no console") << "" << Show::Hidden << "touch" << QStringList{}
                                                               << false;
    }

    void windowStates()
    {
        QFETCH(QString, terminal);
        QFETCH(Show, show);
        QFETCH(QString, program);
        QFETCH(QStringList, before);
        QFETCH(bool, console);
        setTerminal(terminal);
        const QStringList own{"a b", "c"};
        // The two own arguments must follow the before-list untouched, with "a b" still one
        // argument.
        const ShellExecPlan plan = Shell::planShellExec("", "touch", own, m_dir.path(), show);
        QCOMPARE(plan.action, ShellExecPlan::Action::StartProgram);
        QCOMPARE(plan.program, QStandardPaths::findExecutable(program));
        QCOMPARE(plan.arguments, before + own);
        // Every row that uses a terminal names a program other than touch, so inTerminal is
        // derived from that name.
        QCOMPARE(plan.inTerminal, program != "touch");
        QCOMPARE(plan.inConsole, console);
        QCOMPARE(plan.workingFolder, m_dir.path());
    }

    void defaultTerminal()
    {
        // The key is removed, not emptied, so the default applies; the test accepts either result,
        // depending on whether x-terminal-emulator is on this machine's PATH.
        SettingsStore::instance().remove("Options", "Terminal");
        const ShellExecPlan plan = Shell::planShellExec("", "touch", {"x"}, QString(), Show::Normal);
        const QString terminal = QStandardPaths::findExecutable("x-terminal-emulator");
        QCOMPARE(plan.inTerminal, !terminal.isEmpty());
        QCOMPARE(plan.program, terminal.isEmpty() ? m_touch : terminal);
        // With no working folder given, the wrapper is handed the current folder.
        const QStringList expected = terminal.isEmpty()
                                         ? QStringList{"x"}
                                         : QStringList{"-e"} + Shell::terminalWrapper()
                                               + QStringList{QString(), QDir::currentPath(), m_touch, "x"};
        QCOMPARE(plan.arguments, expected);
    }

    // A window state other than normal is asked of the terminal with its
    // own option, put in front of the options of the setting; through
    // x-terminal-emulator, of the terminal it links to. A terminal with no
    // such option (or a wrapper standing for one) opens as it opens.
    void terminalWindowStates_data()
    {
        QTest::addColumn<QString>("terminal");  // the setting
        QTest::addColumn<QString>("linksTo");   // x-terminal-emulator's target
        QTest::addColumn<Show>("show");
        QTest::addColumn<QStringList>("options"); // before the setting's own
        // As an example, "xterm -e" with Minimized is expected to give {"-iconic", "-e",
        // wrapper..., "", current folder, touch, "x"}.
        QTest::addRow("xterm minimized") << "xterm -e" << "" << Show::Minimized << QStringList{"-iconic"};
        QTest::addRow("xterm maximized") << "xterm -e" << "" << Show::Maximized << QStringList{"-maximized"};
        QTest::addRow("xterm normal") << "xterm -e" << "" << Show::Normal << QStringList{};
        QTest::addRow("default terminal linked to xterm, minimized")
            << "x-terminal-emulator -e" << "xterm" << Show::Minimized << QStringList{"-iconic"};
        QTest::addRow("default terminal linked to xterm, maximized")
            << "x-terminal-emulator -e" << "xterm" << Show::Maximized << QStringList{"-maximized"};
        // urxvt gets "-iconic" for minimized but nothing for maximized, so each window state is
        // matched per terminal.
        QTest::addRow("urxvt maximized: no option") << "urxvt -e" << "" << Show::Maximized << QStringList{};
        QTest::addRow("urxvt minimized") << "urxvt -e" << "" << Show::Minimized << QStringList{"-iconic"};
        QTest::addRow("xfce4-terminal minimized") << "xfce4-terminal -x" << "" << Show::Minimized
                                                  << QStringList{"--minimize"};
        QTest::addRow("gnome-terminal maximized") << "gnome-terminal --" << "" << Show::Maximized
                                                  << QStringList{"--maximize"};
        // The link points at a name that is not a known terminal, so no window option is added,
        // although the link itself is called x-terminal-emulator.
        QTest::addRow("default terminal linked to a wrapper")
            << "x-terminal-emulator -e" << "gnome-terminal.wrapper" << Show::Maximized << QStringList{};
        QTest::addRow("terminal without such options") << "konsole -e" << "" << Show::Minimized << QStringList{};
    }
    void terminalWindowStates()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, linksTo);
        QFETCH(Show, show);
        QFETCH(QStringList, options);
        // Stand-ins for the terminals, found through PATH.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // Each name gets an executable script that does nothing; the scripts only need to be
        // found.
        for (const char *name : {"xterm", "urxvt", "xfce4-terminal", "gnome-terminal", "gnome-terminal.wrapper",
                                 "konsole"}) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // The x-terminal-emulator link exists only in rows that name a target; the expected
        // options then are those of the target.
        if (!linksTo.isEmpty())
            QVERIFY(QFile::link(bin.filePath(linksTo), bin.filePath("x-terminal-emulator")));
        const QByteArray path = qgetenv("PATH");
        // The temporary folder goes first in PATH, so these scripts are found before any installed
        // terminal of the same name.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        setTerminal(terminal);
        // touch is given by full path, so the changed PATH cannot change which program is wrapped;
        // PATH is put back right after planning, before any comparison can return early.
        const ShellExecPlan plan = Shell::planShellExec("", m_touch, {"x"}, QString(), show);
        qputenv("PATH", path);
        QVERIFY(plan.inTerminal);
        // The program is the temporary folder's script for the setting's first word; in the linked
        // rows that is the link x-terminal-emulator itself, not its target.
        QCOMPARE(plan.program, bin.filePath(terminal.section(' ', 0, 0)));
        const QStringList expected =
            options + terminal.split(' ').mid(1) + Shell::terminalWrapper()
            + QStringList{QString(), QDir::currentPath(), m_touch, "x"};
        QCOMPARE(plan.arguments, expected);
    }

    void targets_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("action");
        QTest::addColumn<Failure>("failure"); // for Fail
        QTest::addColumn<QString>("url");
        // Actions are kept as ints in the data, since only Failure and Show are declared as
        // metatypes.
        const int fail = int(ShellExecPlan::Action::Fail);
        const int start = int(ShellExecPlan::Action::StartProgram);
        const int open = int(ShellExecPlan::Action::OpenUrl);
        const QString dir = m_dir.path();

        // The url column is checked only for OpenUrl rows and left empty for the others.
        QTest::addRow("web page") << "open" << "http://example.org/a?b=c" << "" << open << Failure::None
                                  << "http://example.org/a?b=c";
        QTest::addRow("mail link") << "open" << "mailto:someone@example.org?subject=hi" << "" << open << Failure::None
                                   << "mailto:someone@example.org?subject=hi";
        QTest::addRow("document goes to the desktop") << "open" << dir + "/notes.txt" << "" << open << Failure::None
                                                      << QUrl::fromLocalFile(dir + "/notes.txt").toString();
        QTest::addRow("document relative to the folder") << "open" << "notes.txt" << dir << open << Failure::None
                                                         << QUrl::fromLocalFile(dir + "/notes.txt").toString();
        // An empty verb with a path to a file that is not a program still opens it as a document.
        QTest::addRow("document by its path, to run") << "" << "./notes.txt" << dir << open << Failure::None
                                                      << QUrl::fromLocalFile(dir + "/notes.txt").toString();
        // "open" hands even a program to the desktop as a document: a data
        // file that is executable by accident is never run by opening it.
        QTest::addRow("open never runs a program") << "open" << m_touch << "" << open << Failure::None
                                                   << QUrl::fromLocalFile(m_touch).toString();
        QTest::addRow("open never runs an executable script")
            << "open" << dir + "/tune.csd" << "" << open << Failure::None
            << QUrl::fromLocalFile(dir + "/tune.csd").toString();
        // A bare name to run is found through PATH alone: a program of that
        // name in the folder it starts in, or in the current folder, is not it.
        QTest::addRow("bare name in the folder is not run") << "" << "tune.csd" << dir << fail << Failure::FileNotFound
                                                            << "";
        QTest::addRow("bare name in the current folder is not run")
            << "" << "tune.csd" << "" << fail << Failure::FileNotFound << "";
        // The same file, named by a relative path with "./", is resolved against the folder and
        // started.
        QTest::addRow("program by a relative path") << "" << "./tune.csd" << dir << start << Failure::None << "";
        QTest::addRow("executable that is no program is a document")
            << "open" << dir + "/fake-program" << "" << open << Failure::None
            << QUrl::fromLocalFile(dir + "/fake-program").toString();
        QTest::addRow("folder opens in the file manager") << "open" << dir + "/sub dir" << "" << open << Failure::None
                                                          << QUrl::fromLocalFile(dir + "/sub dir").toString();
        // "explore" opens a folder the way "open" does, but a file gets no handler (last row).
        QTest::addRow("explore a folder") << "explore" << dir + "/sub dir" << "" << open << Failure::None
                                          << QUrl::fromLocalFile(dir + "/sub dir").toString();
        QTest::addRow("program by full path") << "" << m_touch << "" << start << Failure::None << "";
        QTest::addRow("program found in PATH") << "" << "touch" << "" << start << Failure::None << "";
        QTest::addRow("missing program") << "" << "no-such-program-xyz" << "" << fail << Failure::FileNotFound << "";
        QTest::addRow("missing file") << "open" << dir + "/none.txt" << "" << fail << Failure::FileNotFound << "";
        // When the file's own folder is missing, the failure is FolderNotFound rather than
        // FileNotFound.
        QTest::addRow("missing folder of the file") << "open" << dir + "/none/none.txt" << "" << fail << Failure::FolderNotFound << "";
        // The working folder is checked too: touch exists, but a missing folder fails the start.
        QTest::addRow("missing working folder") << "" << "touch" << dir + "/none" << fail << Failure::FolderNotFound << "";
        // An empty name is reported as a missing file.
        QTest::addRow("empty file") << "open" << "" << "" << fail << Failure::FileNotFound << "";
        // A verb that nothing handles fails with NoHandler, even for an existing file.
        QTest::addRow("verb nothing handles") << "print" << dir + "/notes.txt" << "" << fail << Failure::NoHandler << "";
        QTest::addRow("explore a file") << "explore" << dir + "/notes.txt" << "" << fail << Failure::NoHandler << "";
    }

    void targets()
    {
        QFETCH(QString, verb);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(int, action);
        QFETCH(Failure, failure);
        QFETCH(QString, url);
        // The current folder holds a program of the name too.
        const QString here = QDir::currentPath();
        // The current folder becomes the temporary folder, which holds tune.csd, so the bare-name
        // rows show that the current folder is not searched; the guard moves it back however the
        // function returns.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const auto back = qScopeGuard([here] { QDir::setCurrent(here); });
        // Only the plan is made here: a StartProgram row starts nothing and is checked by its
        // action alone.
        const ShellExecPlan plan = Shell::planShellExec(verb, file, {}, folder, Show::Hidden);
        QCOMPARE(int(plan.action), action);
        if (plan.action == ShellExecPlan::Action::Fail) {
            QCOMPARE(plan.failure, failure);
            QList<Failure> told;
            // The same failure must come back both in the result and exactly once through the
            // callback.
            const Shell::StartResult result = Shell::shellExec(
                verb, file, {}, folder, Show::Hidden, [&told](const Shell::StartResult &r) { told << r.failure; });
            QVERIFY(!result.started());
            QCOMPARE(result.failure, failure);
            QCOMPARE(told, QList<Failure>{failure});
        }
        if (plan.action == ShellExecPlan::Action::OpenUrl) {
            QCOMPARE(plan.url.toString(), url);
            // Started again with Normal and an extra argument: the URL alone is handed over,
            // exactly once, and the argument plays no part.
            QVERIFY(Shell::shellExec(verb, file, {"ignored"}, folder, Show::Normal).started());
            QCOMPARE(m_opened, QList<QUrl>{QUrl(url)});
        }
    }

    // Find: the desktop's file search program on the folder, in a window
    // of its own; the folder goes as one argument whatever it holds.
    void findFiles_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Failure>("result");
        QTest::addColumn<QStringList>("command"); // {program's name, arguments...}
        const QString dir = m_dir.path() + "/sub dir";
        // catfish gets the folder fused into "--path=", and kfind gets it as a separate argument;
        // when both exist, catfish comes first unless XDG_CURRENT_DESKTOP is KDE.
        QTest::addRow("catfish") << QStringList{"catfish"} << "GNOME" << dir << Failure::None
                                 << QStringList{"catfish", "--path=" + dir};
        QTest::addRow("kfind") << QStringList{"kfind"} << "GNOME" << dir << Failure::None << QStringList{"kfind", dir};
        QTest::addRow("both, catfish first") << QStringList{"catfish", "kfind"} << "XFCE" << dir << Failure::None
                                             << QStringList{"catfish", "--path=" + dir};
        QTest::addRow("both on KDE, kfind first") << QStringList{"catfish", "kfind"} << "KDE" << dir << Failure::None
                                                  << QStringList{"kfind", dir};
        QTest::addRow("neither") << QStringList{} << "KDE" << dir << Failure::NoHandler << QStringList{};
        // The folder checks run with catfish present, so FolderNotFound comes from the folder and
        // not from a missing program; a plain file counts as no folder.
        QTest::addRow("folder gone") << QStringList{"catfish"} << "" << m_dir.path() + "/gone" << Failure::FolderNotFound << QStringList{};
        QTest::addRow("a file is no folder") << QStringList{"catfish"} << "" << m_dir.path() + "/notes.txt" << Failure::FolderNotFound
                                             << QStringList{};
    }
    void findFiles()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, desktop);
        QFETCH(QString, folder);
        QFETCH(Failure, result);
        QFETCH(QStringList, command);
        // Fake programs that write their arguments, one per line, to a file
        // named after them.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // Each script writes its arguments one per line to a file named after the script plus
        // ".args", next to it.
        for (const QString &name : installed) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
        // PATH is replaced outright, not extended, so only the scripts made here can be found;
        // both variables are put back straight after the call, before any comparison.
        qputenv("PATH", QFile::encodeName(bin.path()));
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        const Shell::StartResult started = Shell::shellExec("find", folder, {}, QString(), Show::Normal);
        qputenv("PATH", path);
        qputenv("XDG_CURRENT_DESKTOP", current);
        QCOMPARE(started.failure, result);
        if (command.isEmpty())
            return;
        const QString args = bin.filePath(command.first() + ".args");
        QVERIFY(appears(args));
        QFile f(args);
        // The shell creates the file before printf writes to it, so its existence alone does not
        // mean the arguments are there yet.
        QTRY_VERIFY(f.size() > 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece after the last newline; what remains must match the
        // command's arguments, e.g. {"--path=<folder>"} for catfish.
        QCOMPARE(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts), command.mid(1));
    }

    void desktopWithoutHandler()
    {
        // The handler is still called and records the URL, then answers false.
        m_desktopWorks = false;
        int told = 0;
        // A refusal from the handler is a NoHandler failure, given once to the callback as well as
        // returned.
        const Shell::StartResult result = Shell::shellExec("open", "https://example.org/", {}, QString(), Show::Normal,
                                                           [&told](const Shell::StartResult &) { ++told; });
        QCOMPARE(result.failure, Failure::NoHandler);
        QCOMPARE(told, 1);
        QCOMPARE(m_opened.size(), 1);
    }

    // The desktop's handler (xdg-open) started, but ended without having
    // opened the document: the caller is told, once, from the event loop.
    void handlerThatFailsLaterIsTold()
    {
        // This handler accepts the URL at once but reports failure from a zero-delay timer, that
        // is, on a later turn of the event loop.
        Platform::desktopServices().openUrl = [this](const QUrl &url, const Platform::HandlerFailed &failed) {
            m_opened.append(url);
            QTimer::singleShot(0, [failed] { failed({}); });
            return true;
        };
        QList<Failure> told;
        const Shell::StartResult result =
            Shell::shellExec("open", m_dir.filePath("sub dir"), {}, QString(), Show::Normal,
                             [&told](const Shell::StartResult &r) { told << r.failure; });
        QVERIFY(result.started());
        // Nothing has been told when shellExec returns, so the delayed failure does not reach the
        // callback from inside the call.
        QVERIFY(told.isEmpty());
        // QTRY runs the event loop until the delayed failure arrives as a single NoHandler.
        QTRY_COMPARE(told, QList<Failure>{Failure::NoHandler});
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath("sub dir"))});
        // Puts back the recording handler that later tests count on.
        installDesktop();
    }

    // What the desktop's handler (xdg-open) is handed is a path or an
    // address, never one of its options: a file named relatively is named
    // by its absolute path, from the current folder; what every caller
    // hands over (the handler the program installs, or one of its own) is
    // the same.
    void handlerIsHandedNoOption_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("argument"); // "@" stands for the current folder
        // A relative name is made absolute from the current folder, so "--manual" reaches the
        // opener as "<current folder>/--manual" and cannot be read as an option.
        QTest::addRow("option-like name") << QUrl::fromLocalFile("--manual") << "@/--manual";
        QTest::addRow("a dash alone") << QUrl::fromLocalFile("-") << "@/-";
        QTest::addRow("in a folder named like an option")
            << QUrl::fromLocalFile("-dir/index.html") << "@/-dir/index.html";
        QTest::addRow("relative name with a blank") << QUrl::fromLocalFile("my -x.orc") << "@/my -x.orc";
        // A URL without a scheme is treated the same way as a relative file name.
        QTest::addRow("address without a scheme") << QUrl("--version") << "@/--version";
        QTest::addRow("absolute path") << QUrl::fromLocalFile("/tmp/-x.orc") << "/tmp/-x.orc";
        QTest::addRow("web address") << QUrl("https://example.org/-x") << "https://example.org/-x";
    }
    void handlerIsHandedNoOption()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, argument);
        argument.replace(QLatin1Char('@'), QDir::currentPath());

        // The opener that starts: what it is given, one argument a line.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // The opener is a script given by path, so whatever xdg-open is installed plays no part.
        const QString opener = bin.filePath("xdg-open");
        const QString given = bin.filePath("given");
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes one argument per line to a side file and renames it, so the file named
        // given appears only once it is complete.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\"\nmv \"$0.part\" \"" + QFile::encodeName(given)
                     + "\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        QVERIFY(Platform::startUrlOpener(opener, url, {}));
        QVERIFY(appears(given));
        QFile f(given);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected text is one argument and a newline: exactly one argument must reach the
        // opener.
        QCOMPARE(QString::fromUtf8(f.readAll()), argument + QLatin1Char('\n'));

        // The handler a test or the desktop installs gets the same.
        Platform::handUrlOver(url, {});
        // init emptied m_opened, so this single URL is the one handUrlOver passed on.
        QCOMPARE(m_opened.size(), 1);
        const QUrl handed = m_opened.first();
        // A local URL is compared by its path and any other by its text, both against the same
        // expected argument.
        QCOMPARE(handed.isLocalFile() ? handed.toLocalFile() : handed.toString(), argument);
    }

    void startsRealProgram()
    {
        const QString target = m_dir.filePath("made by touch.txt");
        // The path holds blanks and is quoted inside the parameter text, so it must reach touch as
        // one argument.
        const Shell::StartResult result =
            Shell::shellExec("", "touch", Shell::splitParameters("\"" + target + "\""), QString(), Show::Hidden);
        QVERIFY(result.started());
        QVERIFY(appears(target));
        // Had the path been split at its blanks, touch would also have made a file named "made".
        QVERIFY(!QFileInfo::exists(m_dir.filePath("made")));
    }

    void startsThroughTerminalInWorkingFolder()
    {
        // env stands in for a terminal emulator: it runs the command it is given.
        setTerminal("env");
        // With env as the terminal there are no options, and env runs the wrapper; touch gets a
        // relative name, so the file lands in "sub dir" only if the working folder reaches the
        // program.
        const Shell::StartResult result =
            Shell::shellExec("", "touch", QStringList{"from terminal.txt"}, m_dir.filePath("sub dir"), Show::Normal);
        QVERIFY(result.started());
        QVERIFY(appears(m_dir.filePath("sub dir/from terminal.txt")));
    }

    // A bare name is found through PATH alone, by every start: shellExec
    // and the plain start (the desktop service's) alike; a program of that
    // name in the folder it starts in never runs.
    void bareNameIsFoundThroughPathAlone()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString folder = m_dir.filePath("sub dir");
        const QString ranFromPath = m_dir.filePath("tool from PATH ran");
        const QString ranFromFolder = m_dir.filePath("tool from the folder ran");
        // Two scripts share the name, one in the temporary bin folder and one in "sub dir", and
        // each touches its own marker, so the marker that appears tells which copy ran.
        for (const auto &[path, marker] : {std::pair{bin.filePath("kantrel-tool"), ranFromPath},
                                           std::pair{folder + "/kantrel-tool", ranFromFolder}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\ntouch \"" + QFile::encodeName(marker) + "\"\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH is put back on every return, including the early ones from failed comparisons.
        const auto back = qScopeGuard([path] { qputenv("PATH", path); });

        // Not on PATH: missing, though the folder has it.
        QCOMPARE(Shell::shellExec("", "kantrel-tool", {}, folder, Show::Hidden).failure, Failure::FileNotFound);
        // startDetached follows the same lookup: with the tool not on PATH it refuses to start,
        // although the folder holds one.
        QVERIFY(!Shell::startDetached("kantrel-tool", {}, folder));

        // With the bin folder first in PATH, the bare name resolves to that copy, while "./"
        // resolves against the working folder instead.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        QCOMPARE(Shell::findProgram("kantrel-tool", folder), bin.filePath("kantrel-tool"));
        QCOMPARE(Shell::findProgram("./kantrel-tool", folder), folder + "/kantrel-tool");
        QVERIFY(Shell::startDetached("kantrel-tool", {}, folder));
        QVERIFY(appears(ranFromPath));
        // The marker is removed so that the next wait sees the run started by shellExec, not the
        // earlier one.
        QFile::remove(ranFromPath);
        const ShellExecPlan plan = Shell::planShellExec("", "kantrel-tool", {}, folder, Show::Hidden);
        QCOMPARE(plan.program, bin.filePath("kantrel-tool"));
        QVERIFY(Shell::shellExec("", "kantrel-tool", {}, folder, Show::Hidden).started());
        QVERIFY(appears(ranFromPath));
        // The copy in the folder never ran in any of the starts.
        QVERIFY(!QFileInfo::exists(ranFromFolder));
    }

    // A terminal watched to the start of its program: one that ends with a
    // failure before the program could run (it cannot open its window)
    // leaves the program to our console, which says first what the terminal
    // said; one that ran the program, however it ends, is the program's
    // window, and nothing runs twice.
    void terminalThatFailsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("terminal");
        QTest::addColumn<bool>("console");
        // The first two rows end without running anything, so the console must take over; the
        // others run the program ("shift" drops the "-e"), once in the foreground and once handed
        // off in the background, and must not fall back.
        QTest::addRow("cannot open its window")
            << QByteArray("echo \"xterm: Xt error: Can't open display: :99\" >&2\nexit 1\n") << true;
        QTest::addRow("killed before it ran anything") << QByteArray("kill -KILL $$\n") << true;
        QTest::addRow("runs the program") << QByteArray("shift\n\"$@\"\n") << false;
        QTest::addRow("runs the program, then fails") << QByteArray("shift\n\"$@\"\nexit 1\n") << false;
        QTest::addRow("hands it to a server and returns")
            << QByteArray("shift\nsetsid \"$@\" </dev/null >/dev/null 2>&1 &\nexit 0\n") << false;
    }
    void terminalThatFailsAtOnce()
    {
        QFETCH(QByteArray, terminal);
        QFETCH(bool, console);
        const QString script = m_dir.filePath("terminal stand-in");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("#!/bin/sh\n" + terminal);
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // The script's path has a blank, so it is quoted in the setting, and "-e" follows as the
        // terminal's option.
        setTerminal("\"" + script + "\" -e");
        const QString runs = m_dir.filePath("runs");
        // The file is removed first because every run of the program appends one line to it;
        // exactly one line at the end shows that nothing ran twice.
        QFile::remove(runs);
        QStringList notes;
        QByteArray output;
        // The presenter records the note it is given and collects the process's output as it
        // arrives.
        Shell::installConsolePresenter([&](QProcess *process, Show, const QString &note) {
            notes << note;
            connect(process, &QProcess::readyRead, this, [&output, process] { output += process->readAll(); });
        });
        // Removes the presenter however the test function returns.
        const auto back = qScopeGuard([] { Shell::installConsolePresenter({}); });
        QList<Failure> told;
        // sh -c appends "run" to the file named by $1 (runs) and prints "ran here"; the "sh"
        // argument fills $0.
        const Shell::StartResult result =
            Shell::shellExec("", "sh", {"-c", "echo run >> \"$1\"; echo ran here", "sh", runs}, m_dir.path(),
                             Show::Normal, [&told](const Shell::StartResult &r) { told << r.failure; });
        // A start through a terminal counts as started even when the terminal fails afterwards,
        // and the callback is never told (checked below).
        QVERIFY(result.started());
        // A mode that ends with its window waits so; the console is there
        // when the wait is over.
        QTRY_VERIFY_WITH_TIMEOUT(!Shell::terminalStartsPending(), 10000);
        // There is one note exactly when the console took over.
        QCOMPARE(notes.size(), console ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runs), 10000);
        QTest::qWait(400); // long enough for a second run to show
        QFile f(runs);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("run\n"));
        QVERIFY(told.isEmpty());
        if (!console)
            return;
        // In the fallback rows, the program's own output reaches the console presenter.
        QTRY_VERIFY(output.contains("ran here"));
        const QString note = notes.first();
        // The note names the terminal by its file name and the program it could not run; the rest
        // depends on how the terminal ended: an exit code with the terminal's error output, or
        // being ended by a signal.
        QVERIFY2(note.startsWith("The terminal terminal stand-in "), qPrintable(note));
        QVERIFY2(note.contains("before it could run sh, which runs in this window instead."), qPrintable(note));
        if (terminal.startsWith("echo"))
            QVERIFY2(note.contains("failed with exit code 1") && note.contains("It said:\nxterm: Xt error: Can't open display: :99"),
                     qPrintable(note));
        else
            QVERIFY2(note.contains("was ended before it could run"), qPrintable(note));
    }

    // What the terminal runs: a program that fails leaves its terminal open
    // with the exit code until Enter is pressed; one that succeeds closes it.
    // The program's arguments are never read as shell text.
    void terminalKeepsAFailureOpen_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        const QString here = QDir::currentPath();
        // The argument "$(id) ; x" comes back as it was, so the wrapper never passes it through a
        // shell.
        QTest::addRow("success closes at once") << here << "/bin/echo" << QStringList{"$(id) ; x"} << 0
                                                << "$(id) ; x\n";
        // The expected output is the program's own output followed by the failure text built from
        // the program's base name and its exit code.
        QTest::addRow("failure waits for Enter")
            << here << "/bin/sh" << QStringList{"-c", "echo oops; exit 3"} << 3
            << "oops\n" + Shell::terminalFailureText("sh", 3);
        QTest::addRow("the program runs in its folder") << m_dir.path() << "/bin/pwd" << QStringList{} << 0
                                                        << m_dir.path() + "\n";
        // The shell says why on the standard error; the status is its own.
        QTest::addRow("a folder gone meanwhile waits for Enter")
            << m_dir.filePath("gone") << "/bin/echo" << QStringList{"never"} << 2
            << Shell::terminalFailureText("echo", 2);
    }
    void terminalKeepsAFailureOpen()
    {
        QFETCH(QString, folder);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, output);
        const QStringList wrapper = Shell::terminalWrapper();
        QProcess run;
        // The wrapper is run directly, in the same layout the plans use: an empty argument, the
        // folder, the program, then its arguments.
        run.start(wrapper.first(), wrapper.mid(1) + QStringList{QString(), folder, program} + arguments);
        QVERIFY(run.waitForStarted());
        if (code != 0) {
            // Still open, waiting for the reader.
            QVERIFY(!run.waitForFinished(500));
            // Enter ends the wait.
            run.write("\n");
        }
        // Closing the input after the optional Enter means a wrapper that reads standard input
        // sees end of file rather than waiting.
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(5000));
        // The wrapper ends with the program's exit code, including the shell's 2 for a folder that
        // is gone.
        QCOMPARE(run.exitCode(), code);
        // Only standard output is compared; the shell's message about the folder goes to standard
        // error.
        QCOMPARE(QString::fromLocal8Bit(run.readAllStandardOutput()), output);
    }

    // A visible program with no terminal runs on the console: the presenter
    // gets its merged output and its exit code.
    void startsOnTheConsoleWithoutATerminal()
    {
        QByteArray output;
        int exitCode = -1;
        Show shownAs = Show::Hidden;
        // With no terminal set (see init) and a visible state, the start goes to the presenter,
        // which is handed the process and the requested window state unchanged.
        Shell::installConsolePresenter([&](QProcess *process, Show show, const QString &) {
            shownAs = show;
            connect(process, &QProcess::readyRead, this, [&output, process] { output += process->readAll(); });
            connect(process, &QProcess::finished, this, [&exitCode](int code) { exitCode = code; });
        });
        // The script writes to both streams and exits with 3.
        const Shell::StartResult result = Shell::shellExec(
            "", "sh", QStringList{"-c", "echo to out; echo to err >&2; exit 3"}, QString(), Show::Maximized);
        QVERIFY(result.started());
        // The exit code arrives through the process's finished signal once the event loop has run.
        QTRY_COMPARE(exitCode, 3);
        Shell::installConsolePresenter({});
        QCOMPARE(shownAs, Show::Maximized);
        // Both lines come through readAll on the one process, so its output and its error output
        // reach the presenter merged.
        QVERIFY(output.contains("to out\n"));
        QVERIFY(output.contains("to err\n"));
    }

    // A program started without a window that fails is told, with its exit
    // code and the last lines it wrote; what it writes never reaches our own
    // standard error.
    void hiddenFailureIsReported_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("lastLines");
        QTest::addRow("error output and exit code")
            << "echo 'error: syntax error' >&2; echo 'Parsing failed due to invalid input!' >&2; exit 1" << 1
            << false << "error: syntax error\nParsing failed due to invalid input!";
        QTest::addRow("output and error output together")
            << "echo first; echo second >&2; exit 7" << 7 << false << "first\nsecond";
        QTest::addRow("only the last lines are kept")
            << "i=1; while [ $i -le 100 ]; do echo line $i >&2; i=$((i+1)); done; exit 2" << 2 << false
            << "line 81\nline 82\nline 83\nline 84\nline 85\nline 86\nline 87\nline 88\nline 89\nline 90\n"
               "line 91\nline 92\nline 93\nline 94\nline 95\nline 96\nline 97\nline 98\nline 99\nline 100";
        // The escape sequences around the text are removed, leaving "too bad".
        QTest::addRow("colour sequences left out")
            << "printf '\\033[1;31mtoo bad\\033[0m\\n' >&2; exit 1" << 1 << false << "too bad";
        // A process killed by a signal is reported as crashed, and its exit code is not compared
        // for this row.
        QTest::addRow("ended by a signal") << "echo going >&2; kill -KILL $$" << -1 << true << "going";
    }
    void hiddenFailureIsReported()
    {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(QString, lastLines);
        // The program's file name has a blank, and the file is rewritten for each row, truncating
        // the previous script.
        const QString program = m_dir.filePath("failing step");
        {
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        QList<Shell::HiddenFailure> failures;
        // Each reported failure is collected; exactly one must arrive within 20 seconds.
        Shell::installHiddenFailurePresenter([&](const Shell::HiddenFailure &f) { failures << f; });
        const Shell::StartResult result =
            Shell::shellExec("", program, QStringList{"an argument"}, QString(), Show::Hidden);
        QVERIFY(result.started());
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 20000);
        Shell::installHiddenFailurePresenter({});
        // The report carries the program as given and its arguments, not a shell command line.
        QCOMPARE(failures[0].program, program);
        QCOMPARE(failures[0].arguments, QStringList{"an argument"});
        QCOMPARE(failures[0].crashed, crashed);
        if (!crashed)
            QCOMPARE(failures[0].exitCode, exitCode);
        QCOMPARE(failures[0].lastLines, lastLines);
        // The failure text takes the display name and tells a crash apart from a non-zero exit,
        // e.g. "failing step failed with exit code 7."
        QCOMPARE(Shell::failureText("failing step", failures[0].exitCode, crashed),
                 crashed ? QString("failing step was ended before it finished.")
                         : QString("failing step failed with exit code %1.").arg(exitCode));
    }

    // A hidden program that ends well is not reported.
    void hiddenSuccessSaysNothing()
    {
        int failures = 0;
        Shell::installHiddenFailurePresenter([&](const Shell::HiddenFailure &) { ++failures; });
        // startHidden returns a guarded pointer to the process, which must exist right after the
        // start.
        QPointer<QProcess> process = Shell::startHidden("/bin/sh", {"-c", "echo fine >&2; exit 0"}, QString());
        QVERIFY(process);
        // The pointer turns null once the QProcess object is deleted, which the test takes as the
        // end of the run.
        QTRY_VERIFY_WITH_TIMEOUT(!process, 20000);
        Shell::installHiddenFailurePresenter({});
        // Output on the error stream alone, with exit code 0, is no failure.
        QCOMPARE(failures, 0);
    }

    void missingProgramFails()
    {
        // A bare name that is not found fails with FileNotFound even with the "open" verb; a path
        // whose folder is missing fails with FolderNotFound.
        QCOMPARE(Shell::shellExec("open", "no-such-program-xyz", {"a", "b"}, QString(), Show::Hidden).failure,
                 Failure::FileNotFound);
        QCOMPARE(Shell::shellExec("open", m_dir.filePath("none/program"), {}, QString(), Show::Normal).failure,
                 Failure::FolderNotFound);
        // Neither failure reached the desktop handler.
        QVERIFY(m_opened.isEmpty());
    }
};

// A core application is enough: the tests need an event loop for their waits, but no widgets.
QTEST_GUILESS_MAIN(tst_shellexec)
#include "tst_shellexec.moc"
