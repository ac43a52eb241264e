// A second start that reaches the main window while it shows a dialog (the
// save question of File > Exit, Preferences) or while a preset waits for its
// program: the second start is taken at once, however long the dialog stays
// open, so it opens no window of its own; the window opens its file once the
// dialog has closed, and no question is stacked on another. A second start
// whose file cannot be named by the text it hands over is refused.
#include "app/mainwindow/mainwindow.h"
#include "core/document/document.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "core/system/singleinstance.h"
#include "editor/editorcontrol.h"
#include "filebytes.h"
#include "presetsupport.h"
#include "seconduser.h"
#include "testsettings.h"
#include "twinnames.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

class tst_secondstart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_questions;
    int m_depth = 0;
    int m_deepest = 0;
    int m_openFor = 0;                     // how long each question stays open
    std::function<void()> m_onFirstQuestion;

    static QAction *menuCommand(MainWindow &w, const QString &menu, const QString &caption)
    {
        for (QAction *top : w.menuBar()->actions()) {
            if (top->text() != menu || !top->menu())
                continue;
            for (QAction *a : top->menu()->actions())
                if (a->text() == caption)
                    return a;
        }
        return nullptr;
    }

    // Starts the real program with these settings, with its arguments' bytes
    // as a shell hands them over (QProcess would pass them as text); its
    // process id, or -1.
    static pid_t startProgram(const QList<QByteArray> &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KANTREL_SETTINGS"), SettingsStore::instance().filePath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QList<QByteArray> variables;
        for (const QString &variable : env.toStringList())
            variables << QFile::encodeName(variable);
        QList<QByteArray> args{QByteArray(KANTREL_PROGRAM)};
        args << arguments;
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (QByteArray &v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        return ::posix_spawn(&pid, KANTREL_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        // Not the first run: no welcome message.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        m_questions = MessageBoxes();
        m_questions.answer = Platform::MessageAnswer::Cancel;
        m_depth = m_deepest = 0;
        m_onFirstQuestion = {};
        // Every question is a real modal box, open for m_openFor ms.
        m_questions.whileShown = [this](const MessageBoxes::Box &shown) {
            m_deepest = qMax(m_deepest, ++m_depth);
            if (m_questions.count() == 1 && m_onFirstQuestion)
                m_onFirstQuestion();
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Kantrel"), shown.text,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
            QTimer::singleShot(m_openFor, &box, [&box] { box.done(0); });
            box.exec();
            --m_depth;
        };
        m_questions.install();
    }
    void cleanup()
    {
        MessageBoxes::uninstall();
    }

    void heldWhileAQuestionIsOpen_data()
    {
        QTest::addColumn<int>("openFor");
        QTest::addRow("question answered within the time a second start waits") << 1000;
        QTest::addRow("question open longer than a second start waits") << 4500;
    }
    void heldWhileAQuestionIsOpen()
    {
        QFETCH(int, openFor);
        const QString path = m_dir.filePath(QStringLiteral("handed.csd"));
        QVERIFY(writeBytes(path, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.isListeningForSecondStarts());
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("i1 0 1"));

        // The second start arrives while File > Exit asks whether to save.
        m_openFor = openFor;
        std::atomic<int> handed{-1};
        std::thread sender;
        const auto joinSender = qScopeGuard([&sender] {
            if (sender.joinable())
                sender.join();
        });
        m_onFirstQuestion = [&] {
            sender = std::thread([&handed, path] { handed = SingleInstance::handOver(path, 3000) ? 1 : 0; });
        };
        m_questions.answers = {Platform::MessageAnswer::Cancel, Platform::MessageAnswer::No};
        QAction *exit = menuCommand(w, QStringLiteral("&File"), QStringLiteral("E&xit"));
        QVERIFY(exit);
        exit->trigger();
        QVERIFY(w.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(handed != -1, 10000);
        QCOMPARE(handed.load(), 1);

        // Then, and only then, the hand-over asks its own question and opens the file.
        m_openFor = 0;
        QTRY_VERIFY_WITH_TIMEOUT(w.windowTitle().contains(path), 10000);
        QCOMPARE(m_questions.count(), 2);
        QCOMPARE(m_deepest, 1);
        QVERIFY2(m_questions.texts().first().contains(QStringLiteral("Untitled")), qPrintable(m_questions.texts().first()));
    }

    // The window looks at a held hand-over again in the very turn of the
    // question's event loop that closes the question: it still waits until
    // the command that asked (File > Exit) has acted on its answer.
    void heldUntilTheAskingCommandIsDone()
    {
        const QString path = m_dir.filePath(QStringLiteral("after exit.csd"));
        QVERIFY(writeBytes(path, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("i1 0 1"));

        // Closed by the test below.
        m_openFor = 60000;
        m_onFirstQuestion = [&] {
            // Once the question's event loop runs: the hand-over arrives, and
            // the window looks at it (and holds it)...
            QTimer::singleShot(0, &w, [&] {
                w.receiveHandover(path);
                // ... then the question is answered just before the window's
                // next look, and both come in one turn of that loop.
                QMetaObject::invokeMethod(
                    &w,
                    [&] {
                        QTimer::singleShot(50, &w, [&] {
                            m_openFor = 0;
                            if (auto *question = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                                question->done(0);
                        });
                        QThread::msleep(300);
                    },
                    Qt::QueuedConnection);
            });
        };
        m_questions.answers = {Platform::MessageAnswer::Cancel, Platform::MessageAnswer::No};
        QAction *exit = menuCommand(w, QStringLiteral("&File"), QStringLiteral("E&xit"));
        QVERIFY(exit);
        exit->trigger();
        // Exit was cancelled by the first answer, then the hand-over asked its own.
        QVERIFY(w.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.windowTitle().contains(path), 10000);
        QCOMPARE(m_questions.count(), 2);
        QCOMPARE(m_deepest, 1);
    }

    // A second start while Preferences is open: taken at once, its file is
    // opened when Preferences closes, not before.
    void heldWhilePreferencesIsOpen()
    {
        const QString path = m_dir.filePath(QStringLiteral("while preferences.csd"));
        QVERIFY(writeBytes(path, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.isListeningForSecondStarts());
        QAction *preferences = menuCommand(w, QStringLiteral("&File"), QStringLiteral("&Preferences..."));
        QVERIFY(preferences);

        bool shown = false;
        bool stillOpen = false;
        int handedWhileOpen = -1;
        bool openedWhileOpen = false;
        std::atomic<int> handed{-1};
        std::thread sender;
        const auto joinSender = qScopeGuard([&sender] {
            if (sender.joinable())
                sender.join();
        });
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            shown = true;
            sender = std::thread([&handed, path] { handed = SingleInstance::handOver(path, 3000) ? 1 : 0; });
            // The dialog stays open past the time the second start waits.
            QTest::qWait(4000);
            stillOpen = dialog->isVisible();
            handedWhileOpen = handed.load();
            openedWhileOpen = w.windowTitle().contains(path);
            dialog->reject();
        });
        poll.start();
        preferences->trigger();
        poll.stop();
        QVERIFY(shown);
        QVERIFY(stillOpen);
        QCOMPARE(handedWhileOpen, 1);
        QVERIFY(!openedWhileOpen);
        QTRY_VERIFY_WITH_TIMEOUT(w.windowTitle().contains(path), 10000);
        QVERIFY(m_questions.isEmpty());
    }

    // A second start that comes while the window is still starting (its
    // start-up document cannot be opened, and the box that says so waits for
    // its answer): taken at once, so it opens no window of its own, and its
    // file is opened once the start is over, not in the middle of it.
    void takenWhileTheWindowStarts()
    {
        const QString path = m_dir.filePath(QStringLiteral("during start.csd"));
        QVERIFY(writeBytes(path, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));
        const QString missing = m_dir.filePath(QStringLiteral("missing.orc"));

        MainWindow w;
        w.show();
        m_openFor = 1500;
        std::atomic<int> handed{-1};
        std::thread sender;
        const auto joinSender = qScopeGuard([&sender] {
            if (sender.joinable())
                sender.join();
        });
        bool listeningDuringTheBox = false;
        m_onFirstQuestion = [&] {
            listeningDuringTheBox = w.isListeningForSecondStarts();
            sender = std::thread([&handed, path] { handed = SingleInstance::handOver(path, 1000) ? 1 : 0; });
        };
        QString openedDuringInit;
        connect(&w, &MainWindow::initPhaseStarting, this, [&] {
            if (w.windowTitle().contains(path))
                openedDuringInit = w.windowTitle();
        });
        w.init(missing);
        QVERIFY(listeningDuringTheBox);
        QVERIFY2(openedDuringInit.isEmpty(), qPrintable(openedDuringInit));
        QVERIFY(!w.windowTitle().contains(path));
        QTRY_VERIFY_WITH_TIMEOUT(handed != -1, 10000);
        QCOMPARE(handed.load(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.windowTitle().contains(path), 10000);
        QCOMPARE(m_questions.count(), 1);
        QVERIFY(m_questions.texts().first().startsWith(QStringLiteral("Unable to open ") + missing));
    }

    // A second start of the real program whose file or folder name is not
    // valid UTF-8, beside its twin (a name that reads the same once
    // decoded): the window says it cannot open it and stays as it was,
    // never opening the twin; the twin named by its own bytes opens.
    void unreadableNameHandedOver_data()
    {
        QTest::addColumn<QByteArray>("name"); // in the test's folder
        QTest::addColumn<QString>("why");     // empty: opened
        const QString replacement(QChar(0xFFFD));
        QTest::addRow("file name") << QByteArray(TwinNames::kBadFile)
                                   << "The name of the file cannot be read: it is not valid UTF-8.";
        QTest::addRow("folder name") << TwinNames::kBadFolder + QByteArray("/") + TwinNames::kTake
                                     << "The name of the folder set" + replacement
                                            + " cannot be read: it is not valid UTF-8.";
        QTest::addRow("the twin by its own bytes") << QByteArray(TwinNames::kTwinFile) << QString();
    }
    void unreadableNameHandedOver()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, why);
        TwinNames twins;
        QVERIFY(twins.make(QFile::encodeName(m_dir.path()), "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));
        m_openFor = 0;

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.isListeningForSecondStarts());
        const QByteArray path = QFile::encodeName(m_dir.path()) + "/" + name;
        const pid_t second = startProgram({path});
        QVERIFY(second > 0);
        int status = -1;
        bool ended = false;
        const auto reap = qScopeGuard([&] {
            if (!ended) {
                ::kill(second, SIGKILL);
                ::waitpid(second, &status, 0);
            }
        });
        // It hands its command line over and ends.
        QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(second, &status, WNOHANG) == second), 30000);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);

        const QString decoded = QFile::decodeName(path);
        if (why.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(w.document()->path(), decoded, 10000);
            QVERIFY(m_questions.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_questions.count(), 1, 10000);
        QCOMPARE(m_questions.texts(), QStringList{"Unable to open " + decoded + ".\r\n\r\n" + why});
        QCOMPARE(w.windowTitle(), QStringLiteral("Kantrel"));
        QVERIFY(w.document()->path().isEmpty());
    }

    // Second starts naming files that are not there, all at once (a file
    // manager opening many): one box lists them all; a single one is told
    // as any open tells it; a file that is there among them opens, and none
    // of them asks about the open document.
    void missingHandedFilesToldInOneBox_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("present");
        QTest::addRow("twenty missing files") << 20 << false;
        QTest::addRow("one missing file") << 1 << false;
        QTest::addRow("missing files and one that opens") << 5 << true;
    }
    void missingHandedFilesToldInOneBox()
    {
        QFETCH(int, missing);
        QFETCH(bool, present);
        m_openFor = 0;
        const QString there = m_dir.filePath(QStringLiteral("there.orc"));
        QVERIFY(writeBytes(there, "instr 1\nendin\n"));
        QStringList gone;
        for (int i = 0; i < missing; ++i)
            gone << m_dir.filePath(QStringLiteral("gone %1.orc").arg(i));
        QStringList handed = gone;
        if (present)
            handed.insert(handed.size() / 2, there);

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.isListeningForSecondStarts());
        // The document has changes: a hand-over that opens nothing asks nothing.
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("i1 0 1"));
        m_questions.answer = Platform::MessageAnswer::No;

        std::atomic<int> taken{0};
        std::vector<std::thread> senders;
        const auto joinSenders = qScopeGuard([&senders] {
            for (std::thread &sender : senders)
                sender.join();
        });
        for (const QString &path : std::as_const(handed))
            senders.emplace_back([&taken, path] {
                if (SingleInstance::handOver(path, 20000))
                    ++taken;
            });
        QTRY_COMPARE_WITH_TIMEOUT(taken.load(), int(handed.size()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_questions.isEmpty(), 10000);
        QTest::qWait(1500);

        QStringList told = m_questions.texts();
        if (present) {
            // The question about the changed document, for the file that opens.
            QCOMPARE(told.size(), 2);
            QVERIFY2(told.takeFirst().contains(QStringLiteral("Untitled")), qPrintable(m_questions.texts().first()));
        }
        QCOMPARE(told.size(), 1);
        if (missing == 1) {
            QCOMPARE(told.first(), "Unable to open " + gone.first() + ".\r\n\r\nThe file does not exist.");
        } else {
            QVERIFY2(told.first().startsWith(QStringLiteral("Unable to open these %1 files:").arg(missing)),
                     qPrintable(told.first()));
            for (const QString &path : std::as_const(gone))
                QVERIFY2(told.first().contains(path + QStringLiteral("\r\n")), qPrintable(told.first()));
        }
        QCOMPARE(w.document()->path() == there, present);
    }

    // Where second starts cannot reach the window (the folder that would
    // hold their socket is a link, or another user's), the window says so
    // once it has started, and only once.
    void unreachableWindowSaysSoOnce_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addRow("the folder is a link") << true;
        QTest::addRow("the folder is another user's") << false;
    }
    void unreachableWindowSaysSoOnce()
    {
        QFETCH(bool, link);
        if (!link)
            KANTREL_NEED(SecondUser::missing());
        m_openFor = 0;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([runtime] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qunsetenv("TMPDIR");
        });
        // A world-writable sticky folder stands for /tmp.
        QTemporaryDir shared(m_dir.filePath(QStringLiteral("shared-XXXXXX")));
        QVERIFY(shared.isValid());
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        const QString folder = shared.filePath(QStringLiteral("kantrel-") + QString::number(::geteuid()));
        if (link) {
            QVERIFY(QDir().mkpath(shared.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(shared.filePath(QStringLiteral("elsewhere")), folder));
        } else {
            SecondUser::Scope other;
            QVERIFY(other.ok());
            QCOMPARE(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        }
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(shared.path()));

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(!w.isListeningForSecondStarts());
        QTRY_COMPARE_WITH_TIMEOUT(m_questions.count(), 1, 10000);
        const QString told = m_questions.texts().first();
        QVERIFY2(told.contains(folder + (link ? QStringLiteral(" is a symbolic link") : QStringLiteral(" belongs to another user"))),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Each start of Kantrel opens a window of its own.")), qPrintable(told));
        QTest::qWait(500);
        QCOMPARE(m_questions.count(), 1);
    }

    // A second start that arrives while a preset waits for its program is
    // taken once the preset is done: its second action is for the document
    // the preset started with.
    void heldWhileAPresetRuns()
    {
        const QString first = m_dir.filePath(QStringLiteral("first piece.csd"));
        const QString handed = m_dir.filePath(QStringLiteral("handed piece.csd"));
        for (const QString &path : {first, handed}) {
            QVERIFY(writeBytes(path, "<CsoundSynthesizer>\n</CsoundSynthesizer>\n"));
            QFile::remove(path + QStringLiteral(".done"));
        }
        PresetSupport::writePreset(QStringLiteral("Wait"), {{"Command", "/bin/sleep"},
                                                            {"Args", "1"},
                                                            {"Window", "0"},
                                                            {"2ndCommand", "/usr/bin/touch"},
                                                            {"2ndArgs", "\"$DOCUMENT$.done\""}});

        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.isListeningForSecondStarts());
        QVERIFY(w.openFile(first));
        std::atomic<int> taken{-1};
        std::thread sender([&taken, handed] { taken = SingleInstance::handOver(handed, 3000) ? 1 : 0; });
        const auto joinSender = qScopeGuard([&sender] { sender.join(); });
        QAction *preset = nullptr;
        for (QAction *top : w.menuBar()->actions()) {
            if (top->menu() && top->text() == QStringLiteral("&Presets"))
                preset = PresetSupport::menuItem(top->menu(), QStringLiteral("&Wait"));
        }
        QVERIFY(preset);
        preset->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(taken != -1, 10000);
        QCOMPARE(taken.load(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.windowTitle().contains(handed), 10000);
        QTRY_VERIFY(QFileInfo::exists(first + QStringLiteral(".done")));
        QVERIFY(!QFileInfo::exists(handed + QStringLiteral(".done")));
        QVERIFY(m_questions.isEmpty());
    }
};

QTEST_MAIN(tst_secondstart)
#include "tst_secondstart.moc"
