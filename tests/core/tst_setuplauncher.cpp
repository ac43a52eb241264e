// The setup program's launcher: the question, the installer's command line
// built from the current folder, the exit codes and the error when the
// installer cannot start.
#include "core/setup/setuplauncher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records each question and each error report instead of showing anything, so a row can check that
// the launcher asks exactly once and shows the start error at most once.
class FakePrompts : public SetupLauncher::Prompts
{
public:
    // Returned by every confirmInstall call; false takes the path in which nothing is started.
    bool answer = true;
    int questions = 0;
    int failuresShown = 0;

    bool confirmInstall() override
    {
        ++questions;
        return answer;
    }
    void reportStartFailure() override { ++failuresShown; }
};

// Builds a folder path of 40 parts, each "/folder N " followed by 200 x characters: parts 0 to 9
// are 210 characters and parts 10 to 39 are 211, so the whole is 8430 characters; every call gives
// the same string, which lets the expected text call it again.
QString longFolder()
{
    QString folder;
    for (int i = 0; i < 40; ++i)
        folder += QStringLiteral("/folder %1 ").arg(i) + QString(200, QLatin1Char('x'));
    return folder;
}

} // namespace

class tst_setuplauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void run_data()
    {
        // An empty parameterText marks the row in which the starter must never be called; the
        // other rows give the exact second argument the installer must get.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("startWorks");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("errorShown");
        QTest::addColumn<QString>("parameterText");

        const QString home = QStringLiteral("/home/ann/kantrel");
        QTest::addRow("No starts nothing and exits with 7")
            << false << true << home << 7 << false << QString();
        QTest::addRow("Yes starts the installer on setup.inf in the folder")
            << true << true << home << 0 << false << "DefaultInstall 132 /home/ann/kantrel/setup.inf";
        QTest::addRow("a start that fails shows the error and exits with 1")
            << true << false << home << 1 << true << "DefaultInstall 132 /home/ann/kantrel/setup.inf";
        QTest::addRow("folders with blanks go in unquoted")
            << true << true << "/home/ann/my music/kantrel 1.0" << 0 << false
            << "DefaultInstall 132 /home/ann/my music/kantrel 1.0/setup.inf";
        // The folder and the file name are joined with a slash even when the folder already ends
        // in one, so "/" turns into "//setup.inf".
        QTest::addRow("the root folder gives two separators in a row")
            << true << true << "/" << 0 << false << "DefaultInstall 132 //setup.inf";
        QTest::addRow("a very long folder is given whole")
            << true << true << longFolder() << 0 << false
            << "DefaultInstall 132 " + longFolder() + "/setup.inf";
    }

    void run()
    {
        QFETCH(bool, answer);
        QFETCH(bool, startWorks);
        QFETCH(QString, folder);
        QFETCH(int, exitCode);
        QFETCH(bool, errorShown);
        QFETCH(QString, parameterText);

        FakePrompts prompts;
        prompts.answer = answer;
        QStringList starts;
        QList<QStringList> startArguments;
        // The starter records each program and its argument list and answers startWorks, so no
        // process is started; a false answer must lead to the error report and exit code 1.
        SetupLauncher launcher(QStringLiteral("/opt/kantrel/setup"), prompts,
                               [&](const QString &program, const QStringList &arguments) {
                                   starts << program;
                                   startArguments << arguments;
                                   return startWorks;
                               });

        QCOMPARE(launcher.run(folder), exitCode);
        // The question is asked once in every row, including the one answered No.
        QCOMPARE(prompts.questions, 1);
        QCOMPARE(prompts.failuresShown, errorShown ? 1 : 0);
        if (parameterText.isEmpty()) {
            QVERIFY(starts.isEmpty());
            return;
        }
        QCOMPARE(starts, QStringList{"/opt/kantrel/setup"});
        // The whole parameter text is one argument after "--install", so blanks in the folder
        // never split it.
        QCOMPARE(startArguments.first(), (QStringList{"--install", parameterText}));
    }

    // The real start: a program that cannot be started gives the error box,
    // and a program that starts gets the parameter text as one argument,
    // built from the folder the launcher was started in.
    void startsRealProgram()
    {
        // With no starter given, the launcher starts processes itself; an installer in a folder
        // that does not exist must give StartFailed and one error report.
        FakePrompts prompts;
        SetupLauncher missing(QStringLiteral("/nonexistent/folder/setup"), prompts);
        QCOMPARE(missing.run(QDir::currentPath()), int(SetupLauncher::StartFailed));
        QCOMPARE(prompts.failuresShown, 1);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString output = dir.filePath("arguments.txt");
        const QString installer = dir.filePath("installer");
        QFile script(installer);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to a side file and then renames it to
        // the watched name, so the file appears only once it is complete and the wait below never
        // reads half of it.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" '"
                     + QFile::encodeName(output) + "'\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

        const QString startedIn = dir.filePath("a folder with blanks");
        QVERIFY(QDir().mkpath(startedIn));
        // The current folder is moved into a folder with blanks for the start and moved back
        // before the first comparison, so a failing comparison, which returns at once, does not
        // leave the process there.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startedIn));
        SetupLauncher launcher(installer, prompts);
        const int exitCode = launcher.run(QDir::currentPath());
        QDir::setCurrent(previous);
        QCOMPARE(exitCode, int(SetupLauncher::InstallerStarted));

        // Polls every 20 ms for up to 10 seconds, running the event loop, while the installer runs
        // apart from the test.
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(output) && !deadline.hasExpired())
            QTest::qWait(20);
        QFile written(output);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Two lines are expected: the option, then the parameter text built from the folder the
        // launcher was started in.
        QCOMPARE(QString::fromLocal8Bit(written.readAll()),
                 "--install\nDefaultInstall 132 " + startedIn + "/setup.inf\n");
    }
};

// A core application gives the event loop that the waits need, with no widgets.
QTEST_GUILESS_MAIN(tst_setuplauncher)
#include "tst_setuplauncher.moc"
