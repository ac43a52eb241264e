// The editor's start as the user meets it, through the program's own start
// with the real message boxes: a box shown while the editor starts is never
// covered by the splash, and a start whose document cannot be opened leaves
// the window as it stood before it tried.
#include "app/commands/commandregistry.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/mainwindow.h"
#include "app/widgets/splashscreen.h"
#include "app/mainwindow/startup.h"
#include "core/document/document.h"
#include "core/settings/settingsstore.h"
#include "core/system/singleinstance.h"
#include "editor/editorcontrol.h"
#include "filebytes.h"
#include "testsettings.h"
#include "twinnames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class tst_startup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TwinNames m_twins;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return writeBytes(path, bytes) ? path : QString();
    }

    static MainWindow *mainWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<MainWindow *>(w))
                return main;
        return nullptr;
    }

    static bool splashShown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<SplashScreen *>(w) && w->isVisible())
                return true;
        return false;
    }

    // Starts the program as a user would, with the arguments as the system
    // hands them over, pressing OK on each message box (onBox sees it first)
    // until the window has started; onStarted then sees the window, which
    // is closed. Gives the program's exit code.
    int startPressingOk(const QList<QByteArray> &arguments, const std::function<void(QMessageBox *)> &onBox,
                        const std::function<void(MainWindow *)> &onStarted = {})
    {
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                onBox(box);
                box->button(QMessageBox::Ok)->click();
                return;
            }
            MainWindow *main = mainWindow();
            if (!main || main->initPhaseDone() < MainWindow::InitPhase::CloseSplash || QApplication::activeModalWidget())
                return;
            watch.stop();
            if (onStarted)
                onStarted(main);
            main->close();
        });
        watch.start();
        return Startup::run(arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("a folder")));
        QVERIFY(m_twins.make(QFile::encodeName(m_dir.path()), "i1 0 1\n"));
    }

    // What the user sees of a started window: its title, the document, the
    // status line, the save button and which commands can be used.
    static QStringList stateOf(MainWindow *main)
    {
        QStringList state{main->windowTitle(),
                          main->document()->path(),
                          QString::number(int(main->document()->type())),
                          QString::number(main->document()->isModified()),
                          main->editor()->text(),
                          main->statusText(),
                          QString::number(main->toolbar()->saveMixed())};
        for (int id = 0; id < int(CommandId::Count); ++id) {
            if (QAction *a = main->action(CommandId(id)))
                state << a->text() + QLatin1Char('=') + QString::number(a->isEnabled());
        }
        return state;
    }

    // A start whose document cannot be opened says so, and leaves the window
    // as the same start leaves it with nothing to open: as "/i" does for a
    // document named on the command line (the title alone, the instrument
    // commands at hand), as an empty command line does (a new untitled
    // document) for the most recent file. A name on the path that is not
    // valid UTF-8 is refused by its bytes, though another file's name (its
    // twin) reads the same.
    void failedOpenAtStart_data()
    {
        QTest::addColumn<QByteArray>("commandLine");
        QTest::addColumn<QString>("lastUsed"); // the most recent file, for an empty command line
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sameAs"); // the start that opens nothing
        QTest::addColumn<QString>("title");
        const QString dir = m_dir.path();
        const QByteArray bytes = QFile::encodeName(dir);
        QTest::addRow("missing file") << bytes + "/missing.csd" << "" << "Unable to open " + dir + "/missing.csd."
                                      << "/i" << "Kantrel";
        QTest::addRow("folder") << bytes + "/a folder" << "" << "Unable to open " + dir + "/a folder." << "/i"
                                << "Kantrel";
        QTest::addRow("binary file") << QByteArray("%binary") << "" << "Unable to open " << "/i" << "Kantrel";
        QTest::addRow("last-used file moved away") << QByteArray() << dir + "/moved.csd"
                                                   << "Unable to open " + dir + "/moved.csd." << ""
                                                   << "Kantrel - Untitled ()";
        const QString twin = QString(2, QChar(0xFFFD));
        QTest::addRow("file name not valid UTF-8, beside its twin")
            << bytes + "/" + TwinNames::kBadFile << ""
            << "Unable to open " + dir + "/bad" + twin + "name.csd.\r\n\r\n"
                   "The name of the file cannot be read: it is not valid UTF-8."
            << "/i" << "Kantrel";
        QTest::addRow("folder name not valid UTF-8, beside its twin")
            << bytes + "/" + TwinNames::kBadFolder + "/" + TwinNames::kTake << ""
            << "Unable to open " + dir + "/set" + twin.left(1) + "/take.csd.\r\n\r\n"
                   "The name of the folder set" + twin.left(1) + " cannot be read: it is not valid UTF-8."
            << "/i" << "Kantrel";
    }
    void failedOpenAtStart()
    {
        QFETCH(QByteArray, commandLine);
        QFETCH(QString, lastUsed);
        QFETCH(QString, message);
        QFETCH(QString, sameAs);
        QFETCH(QString, title);
        if (commandLine == "%binary")
            commandLine = QFile::encodeName(
                writeFile(QStringLiteral("sound.wav"), QByteArray("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20)));
        const auto freshSettings = [&] {
            TestSettings::useFresh(m_dir.path());
            // Not the first run: no welcome message.
            SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
            SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("MultipleInstances"),
                                            QStringLiteral("1"));
        };
        QGuiApplication::clipboard()->clear();
        const auto arguments = [](const QByteArray &line) {
            return line.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{line};
        };

        // The window the start that opens nothing leaves.
        freshSettings();
        QStringList before;
        QCOMPARE(startPressingOk(arguments(sameAs.toUtf8()), [](QMessageBox *) {},
                                 [&](MainWindow *main) { before = stateOf(main); }),
                 0);

        freshSettings();
        if (!lastUsed.isEmpty())
            SettingsStore::instance().write(QStringLiteral("Recent File List"), QStringLiteral("1"), lastUsed);
        QStringList boxes;
        bool splashOverABox = false;
        QStringList after;
        QMap<QString, bool> buttons;
        bool instrumentCommands = false;
        const auto onBox = [&](QMessageBox *box) {
            boxes << box->text();
            splashOverABox = splashOverABox || splashShown();
        };
        const auto onStarted = [&](MainWindow *main) {
            after = stateOf(main);
            for (const char *key : {"cut", "copy", "paste", "undo", "redo"})
                buttons.insert(QLatin1String(key), main->toolbar()->button(QLatin1String(key))->isEnabled());
            instrumentCommands = main->action(CommandId::InstrumentProperties)->isEnabled()
                              && main->action(CommandId::InstrumentGui)->isEnabled()
                              && main->action(CommandId::FieldsMapping)->isEnabled();
        };
        QCOMPARE(startPressingOk(arguments(commandLine), onBox, onStarted), 0);

        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(message), qPrintable(boxes.first()));
        QVERIFY(!splashOverABox);
        QCOMPARE(after, before);
        QCOMPARE(after.first(), title);
        QCOMPARE(instrumentCommands, sameAs == QLatin1String("/i"));
        // Nothing to cut, copy, paste, undo or redo.
        for (const char *key : {"cut", "copy", "paste", "undo", "redo"})
            QVERIFY2(!buttons.value(QLatin1String(key)), key);
    }

    // A settings store that cannot be written is said once, in a warning
    // that comes before the splash and the window; the start then goes on.
    void unwritableSettingsSaidFirst()
    {
        if (geteuid() == 0)
            QSKIP("the superuser may write to any folder");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settings = folder.filePath(QStringLiteral("Kantrel.ini"));
        {
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Not the first run, and no second start handed over.
            f.write("[Options]\nUsed=2\nMultipleInstances=1\n");
        }
        SettingsStore::setInstancePath(settings);
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));

        QStringList boxes;
        QList<QMessageBox::Icon> icons;
        bool windowBeforeTheBox = false;
        bool splashOverABox = false;
        const int code = startPressingOk({}, [&](QMessageBox *box) {
            boxes << box->text();
            icons << box->icon();
            windowBeforeTheBox = windowBeforeTheBox || mainWindow();
            splashOverABox = splashOverABox || splashShown();
        });
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(code, 0);

        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Settings cannot be stored. ")), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(folder.path()), qPrintable(boxes.first()));
        QCOMPARE(icons.first(), QMessageBox::Warning);
        QVERIFY(!windowBeforeTheBox);
        QVERIFY(!splashOverABox);
    }

    // A close asked for while the window is still being built (the start
    // lets events through as it fills the opcode list) is made once the
    // window stands: the program ends, instead of going on with no window.
    void closedWhileStarting()
    {
        TestSettings::useFresh(m_dir.path());
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("MultipleInstances"), QStringLiteral("1"));
        bool closedBeforeTheLoop = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            MainWindow *main = mainWindow();
            if (!main)
                return;
            watch.stop();
            // The program's own event loop does not run yet.
            closedBeforeTheLoop = QThread::currentThread()->loopLevel() == 0;
            main->close();
        });
        watch.start();
        // A program left running with no window is ended, with another code.
        QTimer leftRunning;
        leftRunning.setSingleShot(true);
        connect(&leftRunning, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
        leftRunning.start(60000);
        QCOMPARE(Startup::main(QStringList()), 0);
        QVERIFY(closedBeforeTheLoop);
    }

    // A start whose command line is longer than any path can be, while an
    // editor runs: it says so and ends, handing nothing over (the editor is
    // not kept busy with it) and opening no window of its own.
    void tooLongToHandOver()
    {
        QTemporaryDir run;
        QVERIFY(run.isValid());
        QCOMPARE(::chmod(QFile::encodeName(run.path()).constData(), 0700), 0);
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        const auto restore = qScopeGuard([runtime] { qputenv("XDG_RUNTIME_DIR", runtime); });
        TestSettings::useFresh(m_dir.path());
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));

        // The running editor's socket, as far as the start sees it.
        const QByteArray socketPath = QFile::encodeName(SingleInstance::socketPath(true));
        QVERIFY(!socketPath.isEmpty());
        const int editor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(editor >= 0);
        const auto closeEditor = qScopeGuard([editor] { ::close(editor); });
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        QCOMPARE(::bind(editor, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(editor, 8), 0);

        const QByteArray path = "/" + QByteArray(SingleInstance::MaxMessage, 'a');
        QStringList boxes;
        bool window = false;
        // A window opened for it is closed, to end the start.
        QTimer leftRunning;
        leftRunning.setSingleShot(true);
        connect(&leftRunning, &QTimer::timeout, this, [] {
            if (MainWindow *main = mainWindow())
                main->close();
        });
        leftRunning.start(30000);
        const int code = startPressingOk({path}, [&](QMessageBox *box) {
            boxes << box->text();
            window = window || mainWindow();
        });
        QCOMPARE(code, 1);
        QVERIFY(!window);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Unable to open /aaaa")), qPrintable(boxes.first().left(300)));
        QVERIFY2(boxes.first().size() < 400, qPrintable(boxes.first().left(300)));
        QVERIFY2(boxes.first().endsWith(QStringLiteral("The path is %1 bytes long; no path is longer than %2 bytes.")
                                            .arg(QLocale().toString(path.size()), QLocale().toString(path.size() - 1))),
                 qPrintable(boxes.first().left(300)));
        // Not a byte of it reached the editor.
        const int connection = ::accept4(editor, nullptr, nullptr, SOCK_NONBLOCK);
        if (connection >= 0) {
            char byte = 0;
            QCOMPARE(::recv(connection, &byte, 1, 0), ssize_t(0));
            ::close(connection);
        }
    }

    // The splash is painted as soon as it is shown, before the main window
    // is built, and only once while the window is built: a second painting
    // would make its picture again for nothing.
    void splashPaintedOnce()
    {
        TestSettings::useFresh(m_dir.path());
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("MultipleInstances"), QStringLiteral("1"));

        struct PaintCount : QObject
        {
            int shown = 0;
            int beforeTheWindow = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *splash = qobject_cast<SplashScreen *>(watched);
                if (event->type() == QEvent::Paint && splash && splash->isVisible()) {
                    ++shown;
                    if (!mainWindow())
                        ++beforeTheWindow;
                }
                return false;
            }
        } paints;
        qApp->installEventFilter(&paints);
        QCOMPARE(startPressingOk({"/i"}, [](QMessageBox *) {}), 0);
        qApp->removeEventFilter(&paints);
        QCOMPARE(paints.beforeTheWindow, 1);
        QCOMPARE(paints.shown, 1);
    }
};

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
