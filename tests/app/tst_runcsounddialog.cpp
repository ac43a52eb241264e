// The Run Csound dialog as a user meets it: from Tools > Run Csound... and
// in the "/r" mode, with the real csound rendering a unified file; a start
// that fails, a Csound that is not set, Cancel, and the flag menu.
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/mainwindow.h"
#include "app/preferences/preferencesdialog.h"
#include "app/mainwindow/startup.h"
#include "app/presets/presetmodes.h"
#include "app/presets/runcsounddialog.h"
#include "core/csound/csoundflags.h"
#include "core/document/document.h"
#include "core/presets/presethost.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "core/system/desktop.h"
#include "messageboxes.h"
#include "core/system/toolpaths.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "presetsupport.h"
#include "testsettings.h"
#include "windowsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PresetSupport;

namespace {

bool mainWindowExists()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow *>(w))
            return true;
    return false;
}

// A WAV file csound wrote: its RIFF header and some sound after it.
bool isRenderedWave(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.startsWith("RIFF") && head.mid(8, 4) == "WAVE" && f.size() > 1000;
}

} // namespace

class tst_runcsounddialog : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

    QString folder() const { return m_dir.filePath("my pieces"); }
    // The fixture copied to a path with a blank.
    QString piece(const QString &fixture)
    {
        const QString path = folder() + "/sine tone.csd";
        QFile::remove(path);
        QFile::copy(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/presets/") + fixture, path);
        QFile::remove(folder() + "/sine tone.wav");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir("my pieces"));
        CsoundFlags::setFilePath(QStringLiteral(KANTREL_SOURCE_DIR "/data/flags.txt"));
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        // No terminal emulator: csound runs on our console.
        SettingsStore::instance().write("Options", "Terminal", QString());
        SettingsStore::instance().write("Options", "Csound", "/usr/bin/csound");
        // Not the first run: no welcome message.
        SettingsStore::instance().write("Options", "Used", "2");
        m_boxes.clear();
        m_boxes.answer = Platform::MessageAnswer::No;
        m_boxes.install();
    }
    void cleanup()
    {
        qDeleteAll(consoles());
        ModalSupport::closeLeftOpen();
    }

    // Tools > Run Csound... on an open unified file: the flags line with a
    // macro, csound rendering it on the console, the options and the line
    // kept for the next time.
    void rendersFromTheToolsMenu()
    {
        KANTREL_NEED(Needs::program("/usr/bin/csound"));
        const QString document = piece("sine.csd");
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.openFile(document));
        QString orchestra, score;
        bool saveShown = false;
        whenShown<RunCsoundDialog>([&](RunCsoundDialog *d) {
            orchestra = d->orchestraField()->text();
            score = d->scoreField()->text();
            saveShown = d->saveFirstBox()->isVisible();
            d->flagsBox()->setEditText("-W -o $WAVE$");
            QTest::mouseClick(d->runButton(), Qt::LeftButton);
        });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {"Tools", "Run Csound..."}));
        QCOMPARE(orchestra, document);
        QCOMPARE(score, QString());
        QVERIFY(saveShown);
        QTRY_COMPARE(consoles().size(), 1);
        ConsoleWindow *console = consoles().first();
        QTRY_VERIFY_WITH_TIMEOUT(!console->isRunning(), 30000);
        QTRY_VERIFY(console->text().endsWith("csound finished.\n"));
        QVERIFY2(console->text().startsWith(
                     QStringLiteral("/usr/bin/csound -W -o \"%1/sine tone.wav\" \"%1/sine tone.csd\"\n").arg(folder())),
                 qPrintable(console->text().left(300)));
        QVERIFY(isRenderedWave(folder() + "/sine tone.wav"));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(Settings::readList(SettingList::RecentCommandLines), QStringList{"-W -o $WAVE$"});
        QCOMPARE(SettingsStore::instance().read("Options", "ManualInitialFolder"), QString("-1"));
        QCOMPARE(SettingsStore::instance().read("Options", "ManualCsound2"), QString("0"));

        // The next opening offers the line again.
        QString offered;
        whenShown<RunCsoundDialog>([&](RunCsoundDialog *d) {
            offered = d->flagsBox()->currentText();
            d->reject();
        });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {"Tools", "Run Csound..."}));
        QCOMPARE(offered, QString("-W -o $WAVE$"));
    }

    // The main toolbar's Run Csound button opens the dialog, with Ctrl too.
    void toolbarButtonOpensTheDialog()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QToolButton *button = w.toolbar()->button("runcsound");
        QVERIFY(button && button->isEnabled());
        for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            bool shown = false;
            whenShown<RunCsoundDialog>([&shown](RunCsoundDialog *d) {
                shown = true;
                d->reject();
            });
            QTest::mouseClick(button, Qt::LeftButton, held);
            QTRY_VERIFY(shown);
        }
    }

    // A run that starts ends what the status line said of an earlier one
    // (a preset's program that failed).
    void aStartedRunEndsAnEarlierFailure()
    {
        SettingsStore::instance().write("Options", "Csound", "/bin/true");
        Document document;
        PresetHost host = PresetHost::desktop();
        host.tools = ToolPaths::fromSettings();
        host.document = &document;
        QString status = QStringLiteral("false failed with exit code 1.");
        host.setStatusText = [&status](const QString &text) { status = text; };
        QStringList started;
        host.shellExec = [&started](const QString &, const QString &program, const QStringList &, const QString &,
                                    Shell::Show, const Shell::FailureHandler &) {
            started << program;
            return Shell::StartResult{};
        };
        RunCsoundDialog d(host);
        d.show();
        d.flagsBox()->setEditText("-W");
        QTest::mouseClick(d.runButton(), Qt::LeftButton);
        QCOMPARE(started, QStringList{"/bin/true"});
        QVERIFY(!d.isVisible());
        QVERIFY2(!status.contains(QLatin1String("failed")), qPrintable(status));
    }

    // A Csound that cannot be started is said, the dialog stays open, and
    // neither the options nor the line are kept as if it had run.
    void aFailedStartStoresNothing()
    {
        SettingsStore::instance().write("Options", "Csound", m_dir.filePath("no such csound"));
        Document document;
        PresetHost host = PresetHost::desktop();
        host.tools = ToolPaths::fromSettings();
        host.document = &document;
        RunCsoundDialog d(host);
        d.show();
        d.flagsBox()->setEditText("-W");
        d.compilerFolderButton()->setChecked(true);
        QTest::mouseClick(d.runButton(), Qt::LeftButton);
        QCOMPARE(m_boxes.count(), 1);
        QVERIFY2(m_boxes.texts().first().startsWith("Cannot start Csound (" + m_dir.filePath("no such csound") + ")."),
                 qPrintable(m_boxes.texts().first()));
        QVERIFY(d.isVisible());
        QVERIFY(Settings::readList(SettingList::RecentCommandLines).isEmpty());
        QVERIFY(!SettingsStore::instance().contains("Options", "ManualInitialFolder"));
        QVERIFY(!SettingsStore::instance().contains("Options", "ManualCsound2"));
        QVERIFY(consoles().isEmpty());
    }

    // A "Csound" that is a document goes to the desktop's handler (xdg-open,
    // here a stand-in), which may give up only once it has run: Tools > Run
    // Csound... says so, with the handler and how it ended as the presets
    // say it, or that nothing can run it when the handler found no program.
    void aCsoundTheDesktopCannotOpenIsTold_data()
    {
        QTest::addColumn<QByteArray>("handler");
        QTest::addColumn<QString>("why");
        QTest::addRow("no program for it") << QByteArray("exit 3") << "Nothing can run it.";
        QTest::addRow("the handler fails")
            << QByteArray("exit 4") << "It was handed to the desktop's handler, and xdg-open failed with exit code 4.";
        QTest::addRow("the handler is killed")
            << QByteArray("kill -KILL $$")
            << "It was handed to the desktop's handler, and xdg-open was ended before it finished.";
    }
    void aCsoundTheDesktopCannotOpenIsTold()
    {
        QFETCH(QByteArray, handler);
        QFETCH(QString, why);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString opener = bin.filePath("xdg-open");
        writeScript(opener, handler + "\n");
        const Platform::DesktopServices desktop = Platform::desktopServices();
        const auto back = qScopeGuard([desktop] { Platform::desktopServices() = desktop; });
        Platform::desktopServices().openUrl = [opener](const QUrl &url, const Platform::HandlerFailed &failed) {
            return Platform::startUrlOpener(opener, url, failed);
        };
        const QString notes = m_dir.filePath("csound notes.txt");
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SettingsStore::instance().write("Options", "Csound", notes);
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.openFile(piece("sine.csd")));
        whenShown<RunCsoundDialog>([](RunCsoundDialog *d) { QTest::mouseClick(d->runButton(), Qt::LeftButton); });
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {"Tools", "Run Csound..."}));
        QTRY_COMPARE(m_boxes.texts(), QStringList{"Cannot start Csound (" + notes + "). " + why});
    }

    // No Csound set (here: the second one, chosen): the question, and the
    // dialog closes having started and stored nothing. Cancel stores nothing.
    void noCsoundSetAndCancel()
    {
        Document document;
        PresetHost host = PresetHost::desktop();
        host.tools = ToolPaths::fromSettings();
        host.document = &document;
        int preferences = 0;
        host.showPreferences = [&preferences] { ++preferences; };
        {
            RunCsoundDialog d(host);
            d.show();
            d.csound2Box()->setChecked(true);
            d.flagsBox()->setEditText("-W");
            m_boxes.answer = Platform::MessageAnswer::Yes;
            QTest::mouseClick(d.runButton(), Qt::LeftButton);
            QCOMPARE(m_boxes.texts(), QStringList{"You should first set a Csound compiler. Do you want to open the "
                                          "Preferences dialog box now?"});
            QVERIFY(!d.isVisible());
            QCOMPARE(preferences, 1);
        }
        {
            RunCsoundDialog d(host);
            d.show();
            d.flagsBox()->setEditText("-d");
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
        }
        QVERIFY(Settings::readList(SettingList::RecentCommandLines).isEmpty());
        QVERIFY(!SettingsStore::instance().contains("Options", "ManualCsound2"));
        QVERIFY(consoles().isEmpty());
    }

    // Ctrl+click on the flags button: the flags menu, filled once; a flag
    // goes into the flags line apart from the text around it (as the
    // picker puts it) and stays selected to be typed over.
    void flagMenu_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addRow("after a blank") << "-W " << 3 << "-W -o fnam";
        QTest::addRow("right after a flag") << "-d" << 2 << "-d -o fnam";
        QTest::addRow("right before a flag") << "-d" << 0 << "-o fnam -d";
        QTest::addRow("between two flags") << "-d-W" << 2 << "-d -o fnam -W";
        QTest::addRow("empty line") << "" << 0 << "-o fnam";
    }
    void flagMenu()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, result);
        Document document;
        PresetHost host = PresetHost::desktop();
        host.document = &document;
        RunCsoundDialog d(host);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.flagsBox()->setEditText(text);
        d.flagsBox()->lineEdit()->setCursorPosition(caret);
        QTest::mouseClick(d.flagsButton(), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return d.flagMenu()->isVisible(); }));
        QCOMPARE(d.flagMenu()->actions().size(), 56);
        QAction *output = nullptr;
        for (QAction *a : d.flagMenu()->actions())
            if (a->text().startsWith("-o fnam\t"))
                output = a;
        QVERIFY(output);
        QTest::mouseClick(d.flagMenu(), Qt::LeftButton, {}, d.flagMenu()->actionGeometry(output).center());
        QTRY_VERIFY(!d.flagMenu()->isVisible());
        QCOMPARE(d.flagsBox()->currentText(), result);
        QCOMPARE(d.flagsBox()->lineEdit()->selectedText(), QString("-o fnam"));
        QTest::mouseClick(d.flagsButton(), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return d.flagMenu()->isVisible(); }));
        QCOMPARE(d.flagMenu()->actions().size(), 56);
        d.flagMenu()->close();
    }

    // "kantrel /r FILE": the dialog alone, with no main window; there is no
    // document to save, whatever was stored; the render runs on the console
    // and the mode lasts until the console is closed.
    void runOnlyMode()
    {
        KANTREL_NEED(Needs::program("/usr/bin/csound"));
        const QString document = piece("sine.csd");
        SettingsStore::instance().write("Options", "ManualSaveFirst", "1");
        bool saveVisible = true, saveChecked = true, mainWindow = true;
        whenShown<RunCsoundDialog>([&](RunCsoundDialog *d) {
            saveVisible = d->saveFirstBox()->isVisible();
            saveChecked = d->saveFirstBox()->isChecked();
            mainWindow = mainWindowExists();
            d->flagsBox()->setEditText("-W -o $WAVE$");
            QTest::mouseClick(d->runButton(), Qt::LeftButton);
            // The console closes once csound has ended, ending the mode.
            auto *poll = new QTimer;
            poll->setInterval(20);
            const QDeadlineTimer deadline(30000);
            QObject::connect(poll, &QTimer::timeout, [poll, deadline] {
                const QList<ConsoleWindow *> open = consoles();
                if (deadline.hasExpired()) {
                    poll->stop();
                    poll->deleteLater();
                    QApplication::closeAllWindows();
                    return;
                }
                if (open.size() == 1 && !open.first()->isRunning()) {
                    poll->stop();
                    poll->deleteLater();
                    open.first()->close();
                }
            });
            poll->start();
        });
        QCOMPARE(PresetModes::runOnly(document), 0);
        QVERIFY(!saveVisible);
        QVERIFY(!saveChecked);
        QVERIFY(!mainWindow);
        QVERIFY(isRenderedWave(folder() + "/sine tone.wav"));
        QCOMPARE(SettingsStore::instance().read("Options", "ManualSaveFirst"), QString("0"));
        QVERIFY(m_boxes.isEmpty());
    }

    // Writes an executable script.
    static void writeScript(const QString &path, const QByteArray &body)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body);
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    // Runs "/r" on the document: Run in the dialog, and the console closed
    // once its program has ended, its text kept in shown.
    int runOnlyAndKeepTheConsole(const QString &document, QString &shown)
    {
        whenShown<RunCsoundDialog>([&shown](RunCsoundDialog *d) {
            QTest::mouseClick(d->runButton(), Qt::LeftButton);
            auto *poll = new QTimer;
            poll->setInterval(20);
            const QDeadlineTimer deadline(30000);
            QObject::connect(poll, &QTimer::timeout, [poll, deadline, &shown] {
                const QList<ConsoleWindow *> open = consoles();
                if (deadline.hasExpired() || (open.size() == 1 && !open.first()->isRunning())) {
                    poll->stop();
                    poll->deleteLater();
                    if (!open.isEmpty())
                        shown = open.first()->text();
                    QApplication::closeAllWindows();
                }
            });
            poll->start();
        });
        return PresetModes::runOnly(document);
    }

    // A Csound set as a bare name is found through PATH alone: a "csound"
    // beside the document, in the folder Csound starts in, never runs.
    void bareCsoundIsNeverTheOneBesideTheDocument()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString document = piece("sine.csd");
        const QString planted = folder() + "/planted csound ran";
        QFile::remove(planted);
        writeScript(folder() + "/csound", "touch \"" + QFile::encodeName(planted) + "\"\n");
        writeScript(bin.filePath("csound"), "echo \"csound from PATH in $(pwd)\"\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        const auto back = qScopeGuard([path, this] {
            qputenv("PATH", path);
            QFile::remove(folder() + "/csound");
        });
        SettingsStore::instance().write("Options", "Csound", "csound");
        SettingsStore::instance().write("Options", "ManualInitialFolder", "-1");
        QString shown;
        QCOMPARE(runOnlyAndKeepTheConsole(document, shown), 0);
        QVERIFY2(shown.contains("csound from PATH in " + folder()), qPrintable(shown));
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(planted));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
    }

    // A terminal that cannot open its window ends with an error, at once or
    // after a while: the "/r" mode does not end before it, but runs Csound on
    // its own console, which says first what the terminal said.
    void runOnlyTellsATerminalThatFails_data()
    {
        QTest::addColumn<QByteArray>("wait");
        QTest::addRow("at once") << QByteArray();
        QTest::addRow("after 12 s") << QByteArray("sleep 12\n");
    }
    void runOnlyTellsATerminalThatFails()
    {
        QFETCH(QByteArray, wait);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        writeScript(bin.filePath("broken terminal"), wait + "echo 'cannot open display' >&2\nexit 1\n");
        writeScript(bin.filePath("fake csound"), "echo \"rendering $*\"\n");
        SettingsStore::instance().write("Options", "Terminal", "\"" + bin.filePath("broken terminal") + "\" -e");
        SettingsStore::instance().write("Options", "Csound", bin.filePath("fake csound"));
        const QString document = piece("sine.csd");
        QString shown;
        QCOMPARE(runOnlyAndKeepTheConsole(document, shown), 0);
        QVERIFY2(shown.startsWith("The terminal broken terminal failed with exit code 1 before it could run fake csound, "
                                  "which runs in this window instead. It said:\ncannot open display\n"),
                 qPrintable(shown));
        QVERIFY2(shown.contains("rendering"), qPrintable(shown));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
    }

    // A name that is not valid UTF-8 cannot be passed on as it was given:
    // decoded, it leads to no file, or to another whose name reads the same
    // (its twin here, named with the replacement characters themselves).
    // Both run-only modes refuse it, deciding from the command line's bytes,
    // say which name, and show nothing else; the twin named by its own
    // bytes is run on as any file.
    void runOnlyModesRefuseAnUnreadableName_data()
    {
        QTest::addColumn<QByteArray>("argument"); // relative to the pieces' folder, or absolute with %D
        QTest::addColumn<QString>("why");         // empty: not refused
        const QString file = "The name of the file cannot be read: it is not valid UTF-8.";
        const QByteArray bad = "bad\xff\xfename.csd";
        const QByteArray twin = "bad\xef\xbf\xbd\xef\xbf\xbdname.csd";
        QTest::addRow("file name, alone") << QByteArray("%D/tune\xff.csd") << file;
        QTest::addRow("file name, beside its twin") << "%D/" + bad << file;
        QTest::addRow("file name, relative, beside its twin") << bad << file;
        QTest::addRow("folder name, beside its twin")
            << QByteArray("%D/set\xfe/take.csd")
            << "The name of the folder set" + QString(QChar(0xFFFD)) + " cannot be read: it is not valid UTF-8.";
        QTest::addRow("folder and file name: the folder is told")
            << QByteArray("%D/set\xfe/tune\xff.csd")
            << "The name of the folder set" + QString(QChar(0xFFFD)) + " cannot be read: it is not valid UTF-8.";
        QTest::addRow("the twin by its own bytes") << "%D/" + twin << QString();
    }
    void runOnlyModesRefuseAnUnreadableName()
    {
        QFETCH(QByteArray, argument);
        QFETCH(QString, why);
        const QByteArray here = QFile::encodeName(folder());
        // Each name beside its twin: a file, a folder, a file in each.
        QList<QByteArray> made;
        const auto back = qScopeGuard([&made] {
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                ::remove(it->constData());
        });
        for (const QByteArray folderName : {QByteArray("set\xfe"), QByteArray("set\xef\xbf\xbd")}) {
            made << here + "/" + folderName;
            QVERIFY(::mkdir(made.last().constData(), 0700) == 0);
        }
        for (const QByteArray name : {QByteArray("tune\xff.csd"), QByteArray("bad\xff\xfename.csd"),
                                      QByteArray("bad\xef\xbf\xbd\xef\xbf\xbdname.csd"), QByteArray("set\xfe/take.csd"),
                                      QByteArray("set\xfe/tune\xff.csd"), QByteArray("set\xef\xbf\xbd/take.csd"),
                                      QByteArray("set\xef\xbf\xbd/tune\xef\xbf\xbd.csd")}) {
            made.insert(2, here + "/" + name);
            const int fd = ::open(made.at(2).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder()));
        const auto backHere = qScopeGuard([previous] { QDir::setCurrent(previous); });
        argument.replace("%D", here);
        const QString decoded = QFile::decodeName(argument.startsWith('/') ? argument : here + "/" + argument);
        const QString told = "Unable to open " + decoded + ".\r\n\r\n" + why;
        for (const char *mode : {"/r", "/p"}) {
            int result = -1;
            const bool shown = ModalSupport::whenModal<QDialog>([&] { result = Startup::run({mode, argument}); },
                                                                [](QDialog *) {});
            QCOMPARE(shown, why.isEmpty());
            QCOMPARE(result, why.isEmpty() ? 0 : 1);
            QCOMPARE(m_boxes.texts(), why.isEmpty() ? QStringList() : QStringList{told});
            m_boxes.clear();
        }
    }

    // With no Csound set, the "/r" mode asks as the editor does, and Yes
    // shows Preferences over the dialog (with no editor font to set); the
    // dialog closes, and the mode ends, once Preferences has closed.
    void runOnlyWithoutCsound()
    {
        SettingsStore::instance().write("Options", "Csound", QString());
        m_boxes.answer = Platform::MessageAnswer::Yes;
        bool runDialogUnder = false;
        bool fontOffered = true;
        bool preferencesShown = false;
        whenShown<RunCsoundDialog>([&](RunCsoundDialog *d) {
            whenShown<PreferencesDialog>([&, d](PreferencesDialog *p) {
                preferencesShown = true;
                runDialogUnder = d->isVisible() && p->parentWidget() == d;
                fontOffered = p->fontButton()->isEnabled();
                p->reject();
            });
            QTest::mouseClick(d->runButton(), Qt::LeftButton);
        });
        QCOMPARE(PresetModes::runOnly(piece("sine.csd")), 0);
        QCOMPARE(m_boxes.texts(), QStringList{"You should first set a Csound compiler. Do you want to open the Preferences "
                                      "dialog box now?"});
        QVERIFY(preferencesShown);
        QVERIFY(runDialogUnder);
        QVERIFY(!fontOffered);
        QVERIFY(!mainWindowExists());
        QVERIFY(consoles().isEmpty());
        QVERIFY(Settings::readList(SettingList::RecentCommandLines).isEmpty());
    }

    // Where no Preferences dialog can be shown, none is offered.
    void noCsoundWithoutPreferences()
    {
        Document document;
        PresetHost host = PresetHost::desktop();
        host.document = &document;
        RunCsoundDialog d(host);
        d.show();
        QTest::mouseClick(d.runButton(), Qt::LeftButton);
        QCOMPARE(m_boxes.texts(), QStringList{"You should first set a Csound compiler."});
        QVERIFY(!d.isVisible());
    }

    void runOnlyWithoutAPathEndsAtOnce()
    {
        QCOMPARE(PresetModes::runOnly("   "), 0);
        QCOMPARE(PresetModes::quickPreset(""), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(tst_runcsounddialog)
#include "tst_runcsounddialog.moc"
