// Opening documents and starting programs: what is started with which
// arguments, and real starts.
#include "core/system/desktop.h"
#include "core/settings/settingsstore.h"
#include "core/settings/settings.h"
#include "core/system/hiddenprogram.h"
#include "core/system/shellexec.h"
#include "testsettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Shell::ShellExecPlan;

namespace {

bool appears(const QString &path)
{
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QTest::qWait(20);
    return QFileInfo::exists(path);
}

} // namespace

class tst_shellexec : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_touch;
    QList<QUrl> m_opened;
    bool m_desktopWorks = true;

    void setTerminal(const QString &value) { SettingsStore::instance().write("Options", "Terminal", value); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_touch = QStandardPaths::findExecutable("touch");
        QVERIFY(!m_touch.isEmpty());
        TestSettings::useFresh(m_dir.path());
        Platform::desktopServices().openUrl = [this](const QUrl &url, const std::function<void()> &) {
            m_opened.append(url);
            return m_desktopWorks;
        };
        QFile text(m_dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        QFile fake(m_dir.filePath("fake-program"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not really a program\n");
        fake.setPermissions(fake.permissions() | QFile::ExeOwner);
        QVERIFY(QDir(m_dir.path()).mkdir("sub dir"));
    }

    void cleanupTestCase()
    {
        Platform::desktopServices().openUrl = {};
        TestSettings::release();
    }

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
        QTest::addRow("shell characters stay text") << "$(rm -rf ~); echo `id` | cat > x &"
                                                    << QStringList{"$(rm", "-rf", "~);", "echo", "`id`", "|", "cat",
                                                                   ">", "x", "&"};
    }

    void argumentsSplit()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, arguments);
        const ShellExecPlan plan =
            Shell::planShellExec("open", "touch", Shell::splitParameters(parameters), QString(), Shell::ShowHidden);
        QCOMPARE(plan.action, ShellExecPlan::Action::StartProgram);
        QCOMPARE(plan.program, m_touch);
        QCOMPARE(plan.arguments, arguments);
        QVERIFY(!plan.inTerminal);
    }

    void windowStates_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("program");   // looked up in PATH; "touch": the program itself
        QTest::addColumn<QStringList>("before"); // arguments before the program's own
        QTest::addColumn<bool>("console");
        QTest::addRow("hidden never uses the terminal") << "env -e" << 0 << "touch" << QStringList{} << false;
        const QStringList wrapped = Shell::terminalWrapper() + QStringList{m_touch};
        QTest::addRow("normal runs in the terminal") << "env -e" << 1 << "env" << QStringList{"-e"} + wrapped << false;
        QTest::addRow("minimised runs in the terminal") << "env -e" << 2 << "env" << QStringList{"-e"} + wrapped
                                                        << false;
        QTest::addRow("maximised runs in the terminal") << "env -e" << 3 << "env" << QStringList{"-e"} + wrapped
                                                        << false;
        QTest::addRow("terminal named by full path") << "/usr/bin/env" << 1 << "/usr/bin/env" << wrapped << false;
        QTest::addRow("missing terminal: on our console") << "no-such-terminal-xyz -e" << 1 << "touch"
                                                          << QStringList{} << true;
        QTest::addRow("no terminal set: on our console") << "" << 1 << "touch" << QStringList{} << true;
        QTest::addRow("hidden without a terminal: no console") << "" << 0 << "touch" << QStringList{} << false;
    }

    void windowStates()
    {
        QFETCH(QString, terminal);
        QFETCH(int, show);
        QFETCH(QString, program);
        QFETCH(QStringList, before);
        QFETCH(bool, console);
        setTerminal(terminal);
        const QStringList own{"a b", "c"};
        const ShellExecPlan plan = Shell::planShellExec("", "touch", own, m_dir.path(), show);
        QCOMPARE(plan.action, ShellExecPlan::Action::StartProgram);
        QCOMPARE(plan.program, QStandardPaths::findExecutable(program));
        QCOMPARE(plan.arguments, before + own);
        QCOMPARE(plan.inTerminal, program != "touch");
        QCOMPARE(plan.inConsole, console);
        QCOMPARE(plan.workingFolder, m_dir.path());
    }

    void defaultTerminal()
    {
        SettingsStore::instance().remove("Options", "Terminal");
        const ShellExecPlan plan = Shell::planShellExec("open", "touch", {"x"}, QString(), Shell::ShowNormal);
        const QString terminal = QStandardPaths::findExecutable("x-terminal-emulator");
        QCOMPARE(plan.inTerminal, !terminal.isEmpty());
        QCOMPARE(plan.program, terminal.isEmpty() ? m_touch : terminal);
        const QStringList expected = terminal.isEmpty()
                                         ? QStringList{"x"}
                                         : QStringList{"-e"} + Shell::terminalWrapper() + QStringList{m_touch, "x"};
        QCOMPARE(plan.arguments, expected);
    }

    void targets_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("result"); // for Fail
        QTest::addColumn<QString>("url");
        const int fail = int(ShellExecPlan::Action::Fail);
        const int start = int(ShellExecPlan::Action::StartProgram);
        const int open = int(ShellExecPlan::Action::openUrl);
        const QString dir = m_dir.path();

        QTest::addRow("web page") << "open" << "http://example.org/a?b=c" << "" << open << 0
                                  << "http://example.org/a?b=c";
        QTest::addRow("mail link") << "open" << "mailto:someone@example.org?subject=hi" << "" << open << 0
                                   << "mailto:someone@example.org?subject=hi";
        QTest::addRow("document goes to the desktop") << "open" << dir + "/notes.txt" << "" << open << 0
                                                      << QUrl::fromLocalFile(dir + "/notes.txt").toString();
        QTest::addRow("document relative to the folder") << "" << "notes.txt" << dir << open << 0
                                                         << QUrl::fromLocalFile(dir + "/notes.txt").toString();
        QTest::addRow("executable that is no program is a document")
            << "open" << dir + "/fake-program" << "" << open << 0
            << QUrl::fromLocalFile(dir + "/fake-program").toString();
        QTest::addRow("folder opens in the file manager") << "open" << dir + "/sub dir" << "" << open << 0
                                                          << QUrl::fromLocalFile(dir + "/sub dir").toString();
        QTest::addRow("explore a folder") << "explore" << dir + "/sub dir" << "" << open << 0
                                          << QUrl::fromLocalFile(dir + "/sub dir").toString();
        QTest::addRow("program by full path") << "open" << m_touch << "" << start << 0 << "";
        QTest::addRow("program found in PATH") << "open" << "touch" << "" << start << 0 << "";
        QTest::addRow("missing program") << "open" << "no-such-program-xyz" << "" << fail << 2 << "";
        QTest::addRow("missing file") << "open" << dir + "/none.txt" << "" << fail << 2 << "";
        QTest::addRow("missing folder of the file") << "open" << dir + "/none/none.txt" << "" << fail << 3 << "";
        QTest::addRow("missing working folder") << "open" << "touch" << dir + "/none" << fail << 3 << "";
        QTest::addRow("empty file") << "open" << "" << "" << fail << 2 << "";
        QTest::addRow("verb nothing handles") << "print" << dir + "/notes.txt" << "" << fail << 31 << "";
        QTest::addRow("explore a file") << "explore" << dir + "/notes.txt" << "" << fail << 31 << "";
    }

    void targets()
    {
        QFETCH(QString, verb);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(int, action);
        QFETCH(int, result);
        QFETCH(QString, url);
        const ShellExecPlan plan = Shell::planShellExec(verb, file, {}, folder, Shell::ShowHidden);
        QCOMPARE(int(plan.action), action);
        if (plan.action == ShellExecPlan::Action::Fail) {
            QCOMPARE(plan.result, result);
            QCOMPARE(Shell::shellExec(nullptr, verb, file, QString(), folder, Shell::ShowHidden), result);
        }
        if (plan.action == ShellExecPlan::Action::openUrl) {
            QCOMPARE(plan.url.toString(), url);
            QVERIFY(Shell::shellExec(nullptr, verb, file, QString("ignored"), folder, Shell::ShowNormal) > 32);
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
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("command"); // {program's name, arguments...}
        const QString dir = m_dir.path() + "/sub dir";
        QTest::addRow("catfish") << QStringList{"catfish"} << "GNOME" << dir << 42
                                 << QStringList{"catfish", "--path=" + dir};
        QTest::addRow("kfind") << QStringList{"kfind"} << "GNOME" << dir << 42 << QStringList{"kfind", dir};
        QTest::addRow("both, catfish first") << QStringList{"catfish", "kfind"} << "XFCE" << dir << 42
                                             << QStringList{"catfish", "--path=" + dir};
        QTest::addRow("both on KDE, kfind first") << QStringList{"catfish", "kfind"} << "KDE" << dir << 42
                                                  << QStringList{"kfind", dir};
        QTest::addRow("neither") << QStringList{} << "KDE" << dir << 31 << QStringList{};
        QTest::addRow("folder gone") << QStringList{"catfish"} << "" << m_dir.path() + "/gone" << 3 << QStringList{};
        QTest::addRow("a file is no folder") << QStringList{"catfish"} << "" << m_dir.path() + "/notes.txt" << 3
                                             << QStringList{};
    }
    void findFiles()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, desktop);
        QFETCH(QString, folder);
        QFETCH(int, result);
        QFETCH(QStringList, command);
        // Fake programs that write their arguments, one per line, to a file
        // named after them.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        for (const QString &name : installed) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", QFile::encodeName(bin.path()));
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        const int started = Shell::shellExec(nullptr, "find", folder, QStringList(), QString(), Shell::ShowNormal);
        qputenv("PATH", path);
        qputenv("XDG_CURRENT_DESKTOP", current);
        QCOMPARE(started, result);
        if (command.isEmpty())
            return;
        const QString args = bin.filePath(command.first() + ".args");
        QVERIFY(appears(args));
        QFile f(args);
        QTRY_VERIFY(f.size() > 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts), command.mid(1));
    }

    void desktopWithoutHandler()
    {
        m_desktopWorks = false;
        QVERIFY(Shell::shellExec(nullptr, "open", "https://example.org/", QString(), QString(), 1) <= 32);
        QCOMPARE(m_opened.size(), 1);
    }

    void startsRealProgram()
    {
        const QString target = m_dir.filePath("made by touch.txt");
        const int result = Shell::shellExec(nullptr, "open", "touch", "\"" + target + "\"", QString(),
                                              Shell::ShowHidden);
        QVERIFY2(result > 32, qPrintable(QString::number(result)));
        QVERIFY(appears(target));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("made")));
    }

    void startsThroughTerminalInWorkingFolder()
    {
        // env stands in for a terminal emulator: it runs the command it is given.
        setTerminal("env");
        const int result = Shell::shellExec(nullptr, "", "touch", QStringList{"from terminal.txt"},
                                              m_dir.filePath("sub dir"), Shell::ShowNormal);
        QVERIFY2(result > 32, qPrintable(QString::number(result)));
        QVERIFY(appears(m_dir.filePath("sub dir/from terminal.txt")));
    }

    // What the terminal runs: a program that fails leaves its terminal open
    // with the exit code until Enter is pressed; one that succeeds closes it.
    // The program's arguments are never read as shell text.
    void terminalKeepsAFailureOpen_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        QTest::addRow("success closes at once") << "/bin/echo" << QStringList{"$(id) ; x"} << 0 << "$(id) ; x\n";
        QTest::addRow("failure waits for Enter")
            << "/bin/sh" << QStringList{"-c", "echo oops; exit 3"} << 3
            << "oops\n" + Shell::terminalFailureText("sh", 3);
    }
    void terminalKeepsAFailureOpen()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, output);
        const QStringList wrapper = Shell::terminalWrapper();
        QProcess run;
        run.start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
        QVERIFY(run.waitForStarted());
        if (code != 0) {
            // Still open, waiting for the reader.
            QVERIFY(!run.waitForFinished(500));
            run.write("\n");
        }
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(5000));
        QCOMPARE(run.exitCode(), code);
        QCOMPARE(QString::fromLocal8Bit(run.readAllStandardOutput()), output);
    }

    // A visible program with no terminal runs on the console: the presenter
    // gets its merged output and its exit code.
    void startsOnTheConsoleWithoutATerminal()
    {
        QByteArray output;
        int exitCode = -1;
        int shownAs = -1;
        Shell::installConsolePresenter([&](QProcess *process, int show) {
            shownAs = show;
            connect(process, &QProcess::readyRead, this, [&output, process] { output += process->readAll(); });
            connect(process, &QProcess::finished, this, [&exitCode](int code) { exitCode = code; });
        });
        const int result = Shell::shellExec(nullptr, "", "sh", QStringList{"-c", "echo to out; echo to err >&2; exit 3"},
                                            QString(), Shell::ShowMaximized);
        QVERIFY2(result > 32, qPrintable(QString::number(result)));
        QTRY_COMPARE(exitCode, 3);
        Shell::installConsolePresenter({});
        QCOMPARE(shownAs, int(Shell::ShowMaximized));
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
        QTest::addRow("colour sequences left out")
            << "printf '\\033[1;31mtoo bad\\033[0m\\n' >&2; exit 1" << 1 << false << "too bad";
        QTest::addRow("ended by a signal") << "echo going >&2; kill -KILL $$" << -1 << true << "going";
    }
    void hiddenFailureIsReported()
    {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(QString, lastLines);
        const QString program = m_dir.filePath("failing step");
        {
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        QList<Shell::HiddenFailure> failures;
        Shell::installHiddenFailurePresenter([&](const Shell::HiddenFailure &f) { failures << f; });
        const int result = Shell::shellExec(nullptr, "open", program, QStringList{"an argument"}, QString(),
                                            Shell::ShowHidden);
        QVERIFY2(result > 32, qPrintable(QString::number(result)));
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 20000);
        Shell::installHiddenFailurePresenter({});
        QCOMPARE(failures[0].program, program);
        QCOMPARE(failures[0].arguments, QStringList{"an argument"});
        QCOMPARE(failures[0].crashed, crashed);
        if (!crashed)
            QCOMPARE(failures[0].exitCode, exitCode);
        QCOMPARE(failures[0].lastLines, lastLines);
        QCOMPARE(Shell::failureText("failing step", failures[0].exitCode, crashed),
                 crashed ? QString("failing step was ended before it finished.")
                         : QString("failing step failed with exit code %1.").arg(exitCode));
    }

    // A hidden program that ends well is not reported.
    void hiddenSuccessSaysNothing()
    {
        int failures = 0;
        Shell::installHiddenFailurePresenter([&](const Shell::HiddenFailure &) { ++failures; });
        QPointer<QProcess> process = Shell::startHidden("/bin/sh", {"-c", "echo fine >&2; exit 0"}, QString());
        QVERIFY(process);
        QTRY_VERIFY_WITH_TIMEOUT(!process, 20000);
        Shell::installHiddenFailurePresenter({});
        QCOMPARE(failures, 0);
    }

    void missingProgramFails()
    {
        QVERIFY(Shell::shellExec(nullptr, "open", "no-such-program-xyz", "a b", QString(), 0) <= 32);
        QVERIFY(Shell::shellExec(nullptr, "open", m_dir.filePath("none/program"), QStringList{}, QString(), 1)
                <= 32);
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_shellexec)
#include "tst_shellexec.moc"
