// The quick preset runner of "kantrel /p FILE": what it shows of the file
// and the presets, the keys and buttons that run a preset or open the
// file, and the mode itself with a real csound render and no main window.
#include "app/widgets/checkedfiledialog.h"
#include "app/mainwindow/mainwindow.h"
#include "app/preferences/preferencesdialog.h"
#include "app/presets/preseteditor.h"
#include "app/presets/presetmodes.h"
#include "app/presets/quickpresetrunner.h"
#include "app/presets/runcsounddialog.h"
#include "app/widgets/dialogkeys.h"
#include "core/presets/preseteditormodel.h"
#include "core/settings/settingsstore.h"
#include "keysupport.h"
#include "messageboxes.h"
#include "needs.h"
#include "presetsupport.h"
#include "testsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace PresetSupport;

namespace {
// Whether the process has a handler for SIGTERM, from its status in /proc.
bool catchesTerminate(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

} // namespace

class tst_quickpresetrunner : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QList<Run> m_runs;

    QString folder() const { return m_dir.filePath("my pieces"); }
    void threePresets()
    {
        writePreset("A", {{"Tooltip", "Render it"}, {"Image", "105"}});
        writePreset("B", {{"Image", "/some/picture.png"}});
        writePreset("C", {});
    }
    void prepare(QuickPresetRunner &runner)
    {
        runner.setRunHandler([this](const QString &n, bool c, bool e) { m_runs << Run{n, c, e}; });
        runner.show();
        QVERIFY(QTest::qWaitForWindowActive(&runner));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir("my pieces"));
        // The program's keys, as it installs them at its start.
        DialogKeys::install();
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        SettingsStore::instance().write("Options", "Terminal", QString());
        m_boxes.clear();
        m_runs.clear();
        m_boxes.answer = Platform::MessageAnswer::Ok;
        m_boxes.install();
    }
    void cleanup()
    {
        qDeleteAll(consoles());
        ModalSupport::closeLeftOpen();
    }

    void fileLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("line");
        QTest::addRow("orchestra") << "piece.orc" << true << "piece.orc (Orchestra)";
        QTest::addRow("unified") << "piece.csd" << true << "piece.csd (Unified Format)";
        // A missing file has no extension to read a type from.
        QTest::addRow("missing file") << "gone.sco" << false << " ()";
    }
    void fileLine()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(QString, line);
        const QString path = folder() + "/" + name;
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QuickPresetRunner runner(path);
        QCOMPARE(runner.fileLine()->text(), line);
        QCOMPARE(runner.windowTitle(), QString("Run Kantrel Preset"));
    }

    // The presets in order, the first selected; each one's description and
    // picture: a built-in number, none for a picture path, the file of its
    // name in the Images folder otherwise.
    void presetsAndTheirPictures()
    {
        threePresets();
        QVERIFY(QDir().mkpath(PresetEditorModel::imagesFolder()));
        QImage own(16, 16, QImage::Format_RGB32);
        own.fill(Qt::red);
        QVERIFY(own.save(PresetEditorModel::imagesFolder() + "/C", "PNG"));
        QuickPresetRunner runner(folder() + "/piece.orc");
        prepare(runner);
        QListWidget *list = runner.presetList();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QString("A"));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(runner.description()->text(), QString("Render it"));
        QVERIFY(!runner.picture()->pixmap().isNull());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(runner.description()->text(), QString());
        QVERIFY(runner.picture()->pixmap().isNull());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(runner.picture()->pixmap().toImage().pixelColor(8, 8), QColor(Qt::red));
        QFile::remove(PresetEditorModel::imagesFolder() + "/C");
    }

    // Ctrl and Alt with a digit run the presets by place, whatever is
    // selected; a place beyond the list runs nothing; either way the
    // runner closes. The digit is the key's place (the desktop's events
    // carry the keyboard's code of the key; 0: a key made by the program):
    // Shift is ignored, and so is the layout.
    void digitKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ran"); // empty: nothing
        const int ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
        QTest::addRow("Ctrl+2") << int(Qt::Key_2) << ctrl << 0 << "B";
        QTest::addRow("Ctrl+5: beyond the list") << int(Qt::Key_5) << ctrl << 0 << "";
        QTest::addRow("Alt+1: place 11") << int(Qt::Key_1) << int(Qt::AltModifier) << 0 << "";
        QTest::addRow("desktop's Ctrl+Shift+3, typing #") << int(Qt::Key_NumberSign) << (ctrl | shift) << 12 << "C";
        QTest::addRow("French keyboard's Ctrl with the 1 key") << int(Qt::Key_Ampersand) << ctrl << 10 << "A";
    }
    void digitKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QFETCH(QString, ran);
        threePresets();
        QuickPresetRunner runner(folder() + "/piece.orc");
        prepare(runner);
        KeySupport::press(runner.presetList(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), quint32(code));
        const QList<Run> expected = ran.isEmpty() ? QList<Run>() : QList<Run>{Run{ran, false, false}};
        QCOMPARE(m_runs, expected);
        QVERIFY(!runner.isVisible());
    }

    void keysThatDoNothing()
    {
        threePresets();
        QuickPresetRunner runner(folder() + "/piece.orc");
        prepare(runner);
        QTest::keyClick(runner.presetList(), Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(runner.presetList(), Qt::Key_Escape);
        QVERIFY(runner.isVisible());
        QVERIFY(m_runs.isEmpty());
        QTest::mouseClick(runner.findChild<QPushButton *>("cancel"), Qt::LeftButton);
        QVERIFY(!runner.isVisible());
        QVERIFY(m_runs.isEmpty());
    }

    // OK runs the selected preset; Ctrl confirms its macros, Alt opens it
    // in the editor, with a click or with Enter; a double-click runs it too.
    void okRunsTheSelected_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("editOnly");
        QTest::addRow("click") << 0 << 0 << false << false;
        QTest::addRow("Ctrl+click") << 0 << int(Qt::ControlModifier) << true << false;
        QTest::addRow("Alt+click") << 0 << int(Qt::AltModifier) << false << true;
        QTest::addRow("Enter") << 1 << 0 << false << false;
        QTest::addRow("Ctrl+Enter") << 1 << int(Qt::ControlModifier) << true << false;
        QTest::addRow("Alt+Enter") << 1 << int(Qt::AltModifier) << false << true;
        QTest::addRow("Ctrl+Enter on the focused OK") << 3 << int(Qt::ControlModifier) << true << false;
        QTest::addRow("Alt+Enter on the focused OK") << 3 << int(Qt::AltModifier) << false << true;
        QTest::addRow("double-click") << 2 << 0 << false << false;
    }
    void okRunsTheSelected()
    {
        QFETCH(int, how);
        QFETCH(int, modifiers);
        QFETCH(bool, confirm);
        QFETCH(bool, editOnly);
        threePresets();
        QuickPresetRunner runner(folder() + "/piece.orc");
        prepare(runner);
        QTest::keyClick(runner.presetList(), Qt::Key_Down);
        if (how == 0) {
            QTest::mouseClick(runner.okButton(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        } else if (how == 1) {
            QTest::keyClick(runner.presetList(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        } else if (how == 3) {
            runner.okButton()->setFocus();
            QTest::keyClick(runner.okButton(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        } else {
            QListWidget *list = runner.presetList();
            const QPoint at = list->visualItemRect(list->item(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(m_runs, (QList<Run>{Run{"B", confirm, editOnly}}));
        QVERIFY(!runner.isVisible());
    }

    // Edit starts the program again on the file; a start that fails is
    // said and the runner stays.
    void editOpensTheFile()
    {
        QuickPresetRunner runner(folder() + "/piece one.orc");
        prepare(runner);
        QStringList started;
        bool works = false;
        runner.setStarter([&](const QString &program, const QStringList &arguments) {
            started << program << arguments;
            return works;
        });
        QTest::mouseClick(runner.editButton(), Qt::LeftButton);
        QCOMPARE(m_boxes.texts(), QStringList{"Cannot start Kantrel"});
        QVERIFY(runner.isVisible());
        works = true;
        started.clear();
        QTest::mouseClick(runner.editButton(), Qt::LeftButton);
        QCOMPARE(started, (QStringList{QCoreApplication::applicationFilePath(), folder() + "/piece one.orc"}));
        QVERIFY(!runner.isVisible());
    }

    // "kantrel /p FILE": no main window; Enter runs the preset on the file,
    // csound's output and a failure appear on the console, and the mode
    // lasts until the console closes.
    void quickPresetMode_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("end");
        QTest::addRow("a good render") << "sine.csd" << "csound finished.\n";
        QTest::addRow("a score with an error") << "scoreerror.csd" << "csound failed with exit code 1.\n";
    }
    void quickPresetMode()
    {
        KANTREL_NEED(Needs::program("/usr/bin/csound"));
        QFETCH(QString, fixture);
        QFETCH(QString, end);
        const QString document = folder() + "/tone.csd";
        QFile::remove(document);
        QVERIFY(QFile::copy(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/presets/") + fixture, document));
        writePreset("Render", {{"Command", "csound"}, {"Args", "-W -o $WAVE$ $DOCUMENT$"}});
        bool mainWindow = true;
        QString shown;
        whenShown<QuickPresetRunner>([&](QuickPresetRunner *runner) {
            mainWindow = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<MainWindow *>(w))
                    mainWindow = true;
            QTest::keyClick(runner->presetList(), Qt::Key_Return);
            auto *poll = new QTimer;
            poll->setInterval(20);
            const QDeadlineTimer deadline(30000);
            QObject::connect(poll, &QTimer::timeout, [poll, deadline, &shown] {
                const QList<ConsoleWindow *> open = consoles();
                if (deadline.hasExpired()) {
                    poll->stop();
                    poll->deleteLater();
                    QApplication::closeAllWindows();
                    return;
                }
                if (open.size() == 1 && !open.first()->isRunning() && open.first()->text().endsWith(".\n")) {
                    poll->stop();
                    poll->deleteLater();
                    shown = open.first()->text();
                    open.first()->close();
                }
            });
            poll->start();
        });
        QCOMPARE(PresetModes::quickPreset(document), 0);
        QVERIFY(!mainWindow);
        QVERIFY2(shown.endsWith(end), qPrintable(shown.right(200)));
        QVERIFY(QFileInfo(folder() + "/tone.wav").size() > 0);
        QVERIFY(m_boxes.isEmpty());
    }

    // A preset run without a window ("Window" 0) is waited for: one that
    // fails, at once or after a while, first action or second, is told as
    // the editor tells it, in an output window with what it wrote and how
    // it ended, and the mode lasts until that window closes; one that ends
    // well ends the mode with it, and nothing is shown.
    void quickPresetModeTellsAHiddenFailure_data()
    {
        QTest::addColumn<QByteArray>("job");    // the hidden program; empty: csound on a file with an unknown opcode
        QTest::addColumn<bool>("second");       // run as the second action, after /bin/true
        QTest::addColumn<QString>("said");      // in the output window; empty: none
        QTest::addColumn<QString>("end");
        const QByteArray fails = "sleep 2\necho 'no such table' >&2\nexit 2\n";
        QTest::addRow("fails after 2 s") << fails << false << "no such table" << "hidden job failed with exit code 2.\n";
        QTest::addRow("second action fails after 2 s")
            << fails << true << "no such table" << "hidden job failed with exit code 2.\n";
        QTest::addRow("killed") << QByteArray("sleep 1\nkill -KILL $$\n") << false << "hidden job"
                                << "hidden job was ended before it finished.\n";
        QTest::addRow("csound, an unknown opcode") << QByteArray() << false << "nosuchopcode"
                                                   << "csound failed with exit code 1.\n";
        QTest::addRow("ends well after 2 s") << QByteArray("sleep 2\n") << false << "" << "";
    }
    void quickPresetModeTellsAHiddenFailure()
    {
        QFETCH(QByteArray, job);
        QFETCH(bool, second);
        QFETCH(QString, said);
        QFETCH(QString, end);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString document = folder() + "/hidden.csd";
        QFile::remove(document);
        QFile::remove(folder() + "/hidden.wav");
        const QString ended = bin.filePath("ended");
        QString command = bin.filePath("hidden job");
        QString args;
        if (job.isEmpty()) {
            KANTREL_NEED(Needs::program("/usr/bin/csound"));
            QVERIFY(QFile::copy(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/presets/unknownopcode.csd"),
                                document));
            command = "csound";
            args = "-W -o $WAVE$ $DOCUMENT$";
        } else {
            QFile f(document);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QFile script(command);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // What it does, then a mark that it has come to its end.
            script.write("#!/bin/sh\n" + job + "touch \"" + QFile::encodeName(ended) + "\"\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        }
        QList<QPair<QString, QString>> keys{{"Command", command}, {"Args", args}, {"Window", "0"}};
        if (second)
            keys = {{"Command", "/bin/true"}, {"Window", "0"}, {"2ndCommand", command}, {"2ndArgs", args},
                    {"2ndWindow", "0"}};
        writePreset("Render", keys);

        QString shown;
        auto *poll = new QTimer;
        poll->setInterval(20);
        const QDeadlineTimer deadline(60000);
        QObject::connect(poll, &QTimer::timeout, [poll, deadline, &shown] {
            const QList<ConsoleWindow *> open = consoles();
            if (deadline.hasExpired()) {
                poll->stop();
                QApplication::closeAllWindows();
                return;
            }
            if (open.size() == 1 && open.first()->text().endsWith(".\n")) {
                shown = open.first()->text();
                open.first()->close();
            }
        });
        const auto stop = qScopeGuard([poll] { delete poll; });
        poll->start();
        whenShown<QuickPresetRunner>([](QuickPresetRunner *runner) {
            QTest::keyClick(runner->presetList(), Qt::Key_Return);
        });
        QCOMPARE(PresetModes::quickPreset(document), 0);
        QVERIFY(!deadline.hasExpired());
        if (said.isEmpty()) {
            // Waited for: it had come to its end when the mode ended.
            QVERIFY(QFileInfo::exists(ended));
            QCOMPARE(shown, QString());
        } else {
            QVERIFY2(shown.contains(said), qPrintable(shown));
            QVERIFY2(shown.endsWith(end), qPrintable(shown.right(200)));
        }
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.texts().join('|')));
    }

    // "kantrel /p FILE" has the file dialogs of the macros as the editor
    // has them: Ctrl+OK confirms an output file in a Save dialog, and an
    // orchestra that is not found beside a score is chosen in an Open
    // dialog; the preset then runs on the file chosen.
    void quickPresetModeAsksForFiles_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("made");
        QTest::addRow("output file confirmed with Ctrl")
            << "tone.csd" << "$WAVE$" << int(Qt::ControlModifier) << "WAVE - Confirm macro expansion"
            << "chosen take.wav" << "chosen take.wav";
        QTest::addRow("orchestra chosen for a score without one")
            << "tone.sco" << "$ORCHESTRA$.done" << 0 << "" << "other.orc" << "other.orc.done";
    }
    void quickPresetModeAsksForFiles()
    {
        QFETCH(QString, document);
        QFETCH(QString, args);
        QFETCH(int, modifiers);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, chosen);
        QFETCH(QString, made);
        const QString path = folder() + QLatin1Char('/') + document;
        for (const QString &file : {path, folder() + QStringLiteral("/other.orc")}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile::remove(folder() + QLatin1Char('/') + made);
        writePreset("Touch", {{"Command", "/usr/bin/touch"}, {"Args", args}, {"Window", "0"}});
        QStringList titles;
        CheckedFileDialog::setHandler([&](CheckedFileDialog &d) {
            titles << d.windowTitle();
            d.selectFile(folder() + QLatin1Char('/') + chosen);
            d.accept();
        });
        whenShown<QuickPresetRunner>([modifiers](QuickPresetRunner *runner) {
            QTest::mouseClick(runner->okButton(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        });
        QCOMPARE(PresetModes::quickPreset(path), 0);
        CheckedFileDialog::setHandler({});
        QCOMPARE(m_boxes.texts(), QStringList());
        QCOMPARE(titles.size(), 1);
        if (!dialogTitle.isEmpty())
            QCOMPARE(titles.first(), dialogTitle);
        QTRY_VERIFY(QFileInfo::exists(folder() + QLatin1Char('/') + made));
    }

    // The program in either mode ends, as the editor does, when asked to
    // end (the desktop's log-out, a kill): its window closes.
    void theModesEndWhenAskedTo_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addRow("quick preset runner") << "/p";
        QTest::addRow("Run Csound only") << "/r";
    }
    void theModesEndWhenAskedTo()
    {
        QFETCH(QString, mode);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KANTREL_SETTINGS", m_dir.filePath("program.ini"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(KANTREL_PROGRAM, {mode, folder() + "/piece.orc"});
        QVERIFY(program.waitForStarted());
        // The request comes once the program catches it: before its main()
        // runs (a slow start on a busy machine) no program can act on one.
        QTRY_VERIFY_WITH_TIMEOUT(catchesTerminate(program.processId()), 120000);
        // Still running: its window waits for the user.
        QVERIFY(!program.waitForFinished(3000));
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // A tool path not set: Yes to the offer shows Preferences (with no
    // editor font to set) as the preset's window, once the runner has gone;
    // the mode ends once Preferences has closed.
    void quickPresetModeOffersPreferences()
    {
        SettingsStore::instance().write("Options", "Editor", QString());
        writePreset("Edit", {{"Command", "$EDITOR$"}, {"Args", "$DOCUMENT$"}, {"Window", "1"}});
        m_boxes.answer = Platform::MessageAnswer::Yes;
        bool fontOffered = true;
        bool preferencesShown = false;
        whenShown<QuickPresetRunner>([&](QuickPresetRunner *runner) {
            whenShown<PreferencesDialog>([&](PreferencesDialog *p) {
                preferencesShown = p->isVisible();
                fontOffered = p->fontButton()->isEnabled();
                p->reject();
            });
            QTest::keyClick(runner->presetList(), Qt::Key_Return);
        });
        QCOMPARE(PresetModes::quickPreset(folder() + "/piece.orc"), 0);
        QCOMPARE(m_boxes.texts(), QStringList{"EDITOR macro returned empty string. Do you want to open the Preferences "
                                              "dialog box now?"});
        QVERIFY(preferencesShown);
        QVERIFY(!fontOffered);
        QVERIFY(consoles().isEmpty());
    }

    // Alt with OK in the mode opens the preset in the preset editor; the
    // mode ends when the editor closes.
    void altOpensThePresetEditor()
    {
        threePresets();
        QString edited;
        whenShown<QuickPresetRunner>([&edited](QuickPresetRunner *runner) {
            QTest::keyClick(runner->presetList(), Qt::Key_Down);
            whenShown<PresetEditor>([&edited](PresetEditor *editor) {
                edited = editor->presetBox()->currentText();
                editor->close();
            });
            QTest::mouseClick(runner->okButton(), Qt::LeftButton, Qt::AltModifier);
        });
        QCOMPARE(PresetModes::quickPreset(folder() + "/piece.orc"), 0);
        QCOMPARE(edited, QString("B"));
    }

    // A file handed to the desktop's handler (xdg-open) that gives up only
    // after a while is told before the mode ends, as the editor tells it: a
    // preset whose command is the document ("/p", Ctrl+1), and a Csound
    // setting that names a document ("/r", Run).
    void theModesTellAHandlerThatGivesUp_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("handler"); // what xdg-open does once it has waited
        QTest::addColumn<QString>("told");       // %D the document, %N the Csound setting
        const QString handed = " was handed to the desktop's handler, and xdg-open ";
        QTest::addRow("quick preset, the handler fails")
            << "/p" << QByteArray("exit 4") << "Cannot execute preset Open. \"%D\"" + handed + "failed with exit code 4.";
        QTest::addRow("quick preset, the handler is killed")
            << "/p" << QByteArray("kill -KILL $$") << "Cannot execute preset Open. \"%D\"" + handed + "was ended before it finished.";
        QTest::addRow("run only, the handler fails")
            << "/r" << QByteArray("exit 4") << "Cannot start Csound (%N). It" + handed + "failed with exit code 4.";
    }
    void theModesTellAHandlerThatGivesUp()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, handler);
        QFETCH(QString, told);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        {
            QFile opener(bin.filePath("xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write("#!/bin/sh\nsleep 1\n" + handler + "\n");
            opener.setPermissions(opener.permissions() | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        const auto back = qScopeGuard([path] { qputenv("PATH", path); });
        const QString document = folder() + "/handed.csd";
        const QString notes = folder() + "/csound notes.txt";
        for (const QString &file : {document, notes}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        writePreset("Open", {{"Command", "$DOCUMENT$"}, {"Window", "1"}});
        SettingsStore::instance().write("Options", "Csound", notes);
        int result = -1;
        if (mode == "/p") {
            whenShown<QuickPresetRunner>([](QuickPresetRunner *runner) {
                QTest::keyClick(runner->presetList(), Qt::Key_1, Qt::ControlModifier);
            });
            result = PresetModes::quickPreset(document);
        } else {
            whenShown<RunCsoundDialog>([](RunCsoundDialog *d) { QTest::mouseClick(d->runButton(), Qt::LeftButton); });
            result = PresetModes::runOnly(document);
        }
        QCOMPARE(result, 0);
        // Said by the time the mode has ended.
        QCOMPARE(m_boxes.texts(), QStringList{told.replace("%D", document).replace("%N", notes)});
    }
};

QTEST_MAIN(tst_quickpresetrunner)
#include "tst_quickpresetrunner.moc"
