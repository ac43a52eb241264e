// The presets bar as the main window shows it and what a click on its
// buttons does: labels, flat buttons, the line shown in the status line, and
// the console of a program that runs with no terminal emulator at hand.
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/mainwindow.h"
#include "app/presets/presetsbar.h"
#include "app/widgets/errorreporter.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "messageboxes.h"
#include "filebytes.h"
#include "presetsupport.h"
#include "testsettings.h"
#include "windowsupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace PresetSupport;

class tst_mainwindowpresets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;

    QString folder() const { return m_dir.filePath(QStringLiteral("my pieces")); }

    // The sine fixture saved in the folder as name, with opcode in place of
    // its oscillator: its path, or the empty text when it cannot be made.
    QString writeSine(const QString &name, const QByteArray &opcode) const
    {
        QByteArray sine = readBytes(QStringLiteral(KANTREL_SOURCE_DIR "/tests/fixtures/presets/sine.csd"));
        const QString path = folder() + QLatin1Char('/') + name;
        if (!sine.contains("oscili") || !writeBytes(path, sine.replace("oscili", opcode)))
            return QString();
        return path;
    }

    QToolButton *presetButton(MainWindow &w, const QString &name)
    {
        auto *bar = w.findChild<PresetsBar *>();
        if (!bar || !bar->button(name))
            return nullptr;
        return qobject_cast<QToolButton *>(bar->widgetForAction(bar->button(name)));
    }

    // A shell script at path that may be run.
    static bool writeScript(const QString &path, const QByteArray &body)
    {
        return writeBytesMakingFolder(path, "#!/bin/sh\n" + body)
               && QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }

    // Shows the main window with the document open and clicks the preset's
    // button on the presets bar.
    void runFromTheBar(MainWindow &w, const QString &document, const QString &preset)
    {
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(document));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QToolButton *button = presetButton(w, preset);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("my pieces")));
    }
    void init()
    {
        TestSettings::useFresh(m_dir.path());
        // Not the first run: no welcome message.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Used"), QStringLiteral("2"));
        // No terminal emulator: visible programs run on our console.
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Terminal"), QString());
        m_boxes.clear();
        m_boxes.answer = Platform::MessageAnswer::Cancel;
        m_boxes.install();
    }
    void cleanup()
    {
        MessageBoxes::uninstall();
        qDeleteAll(consoles());
    }

    // Workspace > Presets labels shows each label as stored, a long one cut
    // to seven characters and "...".
    void labelsShownOnTheButtons_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addRow("longer than 10: cut with its ellipsis") << "RenderQuoted" << "RenderQ...";
        QTest::addRow("exactly 10 stays whole") << "Ten chars!" << "Ten chars!";
        QTest::addRow("a label ending in dots keeps them") << "Play..." << "Play...";
        // Characters as the user sees them, whatever their encoding takes.
        const QString note = QStringLiteral("\U0001F3B5");
        QTest::addRow("six notes outside the basic plane stay whole") << note.repeated(6) << note.repeated(6);
        QTest::addRow("eleven notes: seven of them, whole") << note.repeated(11) << note.repeated(7) + "...";
        const QString accented = QStringLiteral("e\u0301");
        QTest::addRow("letters with combining accents keep their accents")
            << accented.repeated(11) << accented.repeated(7) + "...";
    }
    void labelsShownOnTheButtons()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        writePreset(QStringLiteral("P"), {{"Name", label}, {"Command", "/bin/true"}});
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QToolButton *button = presetButton(w, QStringLiteral("P"));
        QVERIFY(button);
        QAction *labels = nullptr;
        for (QAction *a : w.workspaceMenu()->actions())
            if (a->text() == QLatin1String("P&resets labels"))
                labels = a;
        QVERIFY(labels);
        labels->trigger();
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(button->text(), shown);
    }

    // The presets band takes the bar's height as labels come and go, with
    // flat or raised buttons: back off, it is as high as before.
    void bandFollowsTheLabels_data()
    {
        QTest::addColumn<QString>("flat");
        QTest::addRow("flat buttons") << "1";
        QTest::addRow("raised buttons") << "0";
    }
    void bandFollowsTheLabels()
    {
        QFETCH(QString, flat);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FlatButtons"), flat);
        writePreset(QStringLiteral("P"), {{"Name", "Render"}, {"Command", "/bin/true"}});
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.init(QStringLiteral("/i"));
        auto *band = w.findChild<QWidget *>(QStringLiteral("presetsBandHost"));
        QVERIFY(band);
        QAction *labels = nullptr;
        for (QAction *a : w.workspaceMenu()->actions())
            if (a->text() == QLatin1String("P&resets labels"))
                labels = a;
        QVERIFY(labels);
        QTest::qWait(50);
        const int plain = band->height();
        labels->trigger();
        QTRY_VERIFY(band->height() > plain);
        labels->trigger();
        QTRY_COMPARE(band->height(), plain);
        QTest::qWait(50);
        QCOMPARE(band->height(), plain);
    }

    void flatButtonsFollowThePreference_data()
    {
        QTest::addColumn<QString>("stored"); // empty: no key
        QTest::addColumn<bool>("flat");
        QTest::addRow("flat by default") << "" << true;
        QTest::addRow("1 is flat") << "1" << true;
        QTest::addRow("0 is raised") << "0" << false;
    }
    void flatButtonsFollowThePreference()
    {
        QFETCH(QString, stored);
        QFETCH(bool, flat);
        if (!stored.isEmpty())
            SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FlatButtons"), stored);
        writePreset(QStringLiteral("P"), {{"Command", "/bin/true"}});
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QToolButton *button = presetButton(w, QStringLiteral("P"));
        QVERIFY(button);
        QCOMPARE(button->autoRaise(), flat);
        QCOMPARE(w.toolbar()->button(QStringLiteral("new"))->autoRaise(), flat);
    }

    // A name holding "&" is shown as written in the Presets menu and in the
    // bar's pop-up, not taken as the mark of an access key, and runs from
    // both.
    void namesWithAmpersandsShownAsWritten()
    {
        const QString name = QStringLiteral("Save & Play");
        const QString marker = folder() + QStringLiteral("/ran.marker");
        QFile::remove(marker);
        writePreset(name, {{"Command", "/usr/bin/touch"}, {"Args", QLatin1Char('"') + marker + QLatin1Char('"')},
                           {"Window", "0"}});
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        QAction *item = MainWindowSupport::menuItem(w, {QStringLiteral("Presets"), name});
        QVERIFY2(item, "the Presets menu lists the preset under its name");
        QCOMPARE(item->text(), QStringLiteral("&Save && Play\tCtrl+1"));
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Presets"), name}));
        QTRY_VERIFY(QFileInfo::exists(marker));

        QFile::remove(marker);
        auto *bar = w.findChild<PresetsBar *>();
        QToolButton *button = presetButton(w, name);
        QVERIFY(bar && button);
        QCOMPARE(bar->menuForRightClick(button->geometry().center().x()), bar->presetPopup());
        QCOMPARE(MainWindowSupport::plainCaption(bar->popupItems().at(0)->text()), name);
        QCOMPARE(MainWindowSupport::plainCaption(bar->popupItems().at(1)->text()), name + " (Confirm macros)");
        bar->popupItems().at(0)->trigger();
        QTRY_VERIFY(QFileInfo::exists(marker));
        QVERIFY(m_boxes.isEmpty());
    }

    // A preset that cannot start says why: the program, or the folder to
    // start in, is missing, or the file cannot be run; with or without a
    // second action waiting for it.
    void failedStartsSayWhy_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("why");
        const QString gone = QStringLiteral("/no/such/place/render");
        const QString plain = QStringLiteral("%1/plain text.sh");
        QTest::addRow("missing program") << gone << "" << false << "\"" + gone + "\" was not found.";
        QTest::addRow("missing program, second action waiting")
            << gone << "" << true << "\"" + gone + "\" was not found.";
        QTest::addRow("missing folder to start in") << "/bin/true" << "/no/such/folder" << false
                                                    << "The folder to start in, \"/no/such/folder\", was not found.";
        QTest::addRow("missing folder to start in, second action waiting")
            << "/bin/true" << "/no/such/folder" << true
            << "The folder to start in, \"/no/such/folder\", was not found.";
        QTest::addRow("a script without leave to run, second action waiting")
            << plain << "" << true << "\"" + plain + "\" is no program that can be started.";
    }
    void failedStartsSayWhy()
    {
        QFETCH(QString, command);
        QFETCH(QString, startFolder);
        QFETCH(bool, second);
        QFETCH(QString, why);
        command = command.arg(folder());
        why = why.arg(folder());
        if (command.endsWith(QLatin1String(".sh")))
            QVERIFY(writeBytes(command, "#!/bin/sh\nexit 0\n"));
        const QString marker = folder() + QStringLiteral("/second.marker");
        QFile::remove(marker);
        QList<QPair<QString, QString>> keys{{"Command", command}, {"Folder", startFolder}, {"Window", "0"}};
        if (second) {
            keys << qMakePair(QStringLiteral("2ndCommand"), QStringLiteral("/usr/bin/touch"));
            keys << qMakePair(QStringLiteral("2ndArgs"), QLatin1Char('"') + marker + QLatin1Char('"'));
        }
        writePreset(QStringLiteral("Render"), keys);
        const QString document = folder() + QStringLiteral("/piece.csd");
        QVERIFY(writeBytes(document, QByteArray()));
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Render"));
        QTRY_COMPARE(m_boxes.texts(), QStringList{"Cannot execute preset Render. " + why});
        QVERIFY(!QFileInfo::exists(marker));
    }

    // Quotes the user wrote around a macro are shown once, not doubled.
    void statusLineShowsTheLineAsStarted()
    {
        const QString document = folder() + QStringLiteral("/piece one.csd");
        QVERIFY(writeBytes(document, QByteArray()));
        writePreset(QStringLiteral("Quoted"),
                    {{"Command", "/bin/true"}, {"Args", "-o \"$WAVE$\" \"$DOCUMENT$\""}, {"Window", "0"}});
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Quoted"));
        QCOMPARE(w.statusLabel()->text(),
                 QStringLiteral("Quoted: /bin/true -o \"%1/piece one.wav\" \"%1/piece one.csd\"").arg(folder()));
        QVERIFY(m_boxes.isEmpty());
    }

    // With no terminal emulator, csound's messages and how it ended appear in
    // a console window: a failed render says it failed. With a second action
    // the run waits for csound before starting it.
    void renderOutputShownOnTheConsole_data()
    {
        QTest::addColumn<QString>("opcode");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("message"); // something csound says
        QTest::addColumn<QString>("end");
        QTest::addRow("failed render") << "oscilxx" << false << "oscilxx" << "csound failed with exit code 1.";
        QTest::addRow("good render") << "oscili" << false << "overall amps" << "csound finished.";
        QTest::addRow("failed render before a second action") << "oscilxx" << true << "oscilxx"
                                                              << "csound failed with exit code 1.";
    }
    void renderOutputShownOnTheConsole()
    {
        KANTREL_NEED(Needs::program(QStringLiteral("/usr/bin/csound")));
        QFETCH(QString, opcode);
        QFETCH(bool, second);
        QFETCH(QString, message);
        QFETCH(QString, end);
        const QString document = writeSine(QStringLiteral("sine tone.csd"), opcode.toLatin1());
        QVERIFY(!document.isEmpty());
        const QString marker = folder() + QStringLiteral("/second.marker");
        QFile::remove(marker);
        QList<QPair<QString, QString>> keys{{"Command", "csound"}, {"Args", "-W -o $WAVE$ $DOCUMENT$"}};
        if (second) {
            keys << qMakePair(QStringLiteral("2ndCommand"), QStringLiteral("/usr/bin/touch"));
            keys << qMakePair(QStringLiteral("2ndArgs"), QLatin1Char('"') + marker + QLatin1Char('"'));
            keys << qMakePair(QStringLiteral("2ndWindow"), QStringLiteral("0"));
        }
        writePreset(QStringLiteral("Render"), keys);
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Render"));
        QTRY_COMPARE(consoles().size(), 1);
        ConsoleWindow *console = consoles().first();
        QTRY_VERIFY_WITH_TIMEOUT(!console->isRunning(), 20000);
        QTRY_VERIFY(console->text().endsWith(end + QLatin1Char('\n')));
        const QString text = console->text();
        QVERIFY2(text.startsWith(QStringLiteral("/usr/bin/csound -W -o \"%1/sine tone.wav\" \"%1/sine tone.csd\"\n")
                                     .arg(folder())),
                 qPrintable(text.left(200)));
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY2(!text.contains(QChar(0x1b)), "terminal control sequences are not shown");
        if (second)
            QTRY_VERIFY(QFileInfo::exists(marker));
        QVERIFY(m_boxes.isEmpty());
    }

    // A render without a window that fails says so in the status line and
    // shows what csound wrote in an output window, rather than on the
    // standard error of whatever started the program.
    void hiddenRenderFailureIsShown_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addRow("alone") << false;
        QTest::addRow("before a second action") << true;
    }
    void hiddenRenderFailureIsShown()
    {
        KANTREL_NEED(Needs::program(QStringLiteral("/usr/bin/csound")));
        QFETCH(bool, second);
        const QString document = writeSine(QStringLiteral("broken tone.csd"), "oscilxx");
        QVERIFY(!document.isEmpty());
        const QString marker = folder() + QStringLiteral("/second.marker");
        QFile::remove(marker);
        QList<QPair<QString, QString>> keys{{"Command", "csound"}, {"Args", "-W -o $WAVE$ $DOCUMENT$"}, {"Window", "0"}};
        if (second) {
            keys << qMakePair(QStringLiteral("2ndCommand"), QStringLiteral("/usr/bin/touch"));
            keys << qMakePair(QStringLiteral("2ndArgs"), QLatin1Char('"') + marker + QLatin1Char('"'));
            keys << qMakePair(QStringLiteral("2ndWindow"), QStringLiteral("0"));
        }
        writePreset(QStringLiteral("Render"), keys);
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Render"));
        QTRY_COMPARE_WITH_TIMEOUT(consoles().size(), 1, 20000);
        const QString text = consoles().first()->text();
        QVERIFY2(text.startsWith(QStringLiteral("/usr/bin/csound -W -o \"%1/broken tone.wav\" \"%1/broken tone.csd\"\n")
                                     .arg(folder())),
                 qPrintable(text.left(200)));
        QVERIFY2(text.contains(QStringLiteral("oscilxx")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("csound failed with exit code 1.\n")), qPrintable(text));
        if (second) {
            QTRY_VERIFY(QFileInfo::exists(marker));
        } else {
            QCOMPARE(w.statusLabel()->text(), QStringLiteral("csound failed with exit code 1."));
        }
        QVERIFY(m_boxes.isEmpty());
    }

    // The buttons a narrow bar cannot show are listed by its extension
    // button under their whole labels, so that presets whose labels begin
    // alike are told apart; an item chosen there runs its preset.
    void hiddenButtonsListedWhole()
    {
        QStringList labels;
        for (int n = 1; n <= 30; ++n)
            labels << QStringLiteral("Preset render %1").arg(n);
        labels << QStringLiteral("Preset save & play") << QStringLiteral("Ten chars!");
        const QString marker = folder() + QStringLiteral("/listed.ran");
        for (const QString &label : labels) {
            // The names differ from the labels: the list shows the labels.
            writePreset(QStringLiteral("P ") + label, {{"Name", label},
                                                      {"Command", "/usr/bin/touch"},
                                                      {"Args", '"' + marker + QLatin1Char('"')},
                                                      {"Window", "0"}});
        }
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        auto *bar = w.findChild<PresetsBar *>();
        QVERIFY(bar);
        auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        // A window narrower than the bar's buttons.
        w.resize(500, 400);
        QTRY_VERIFY2(extension->isVisible(), "the bar shows every button");

        QStringList listed;
        QString chosen;
        QTimer::singleShot(0, this, [&] {
            QMenu *menu = nullptr;
            if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000)
                || !QTest::qWaitForWindowExposed(menu))
                return;
            QAction *last = nullptr;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                listed << MainWindowSupport::plainCaption(a->text());
                last = a;
            }
            if (last) {
                chosen = MainWindowSupport::plainCaption(last->text());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(last).center());
            }
            menu->close();
        });
        QTest::mouseClick(extension, Qt::LeftButton);
        QTRY_VERIFY(!listed.isEmpty());
        // The last buttons, those that do not fit, each under its whole label.
        QCOMPARE(listed, labels.mid(labels.size() - listed.size()));
        QCOMPARE(chosen, QStringLiteral("Ten chars!"));
        QTRY_VERIFY(QFileInfo::exists(marker));
        QVERIFY(m_boxes.isEmpty());
    }

    // A window state stored as no 16-bit whole number is an error, told in
    // the common error box: the action it belongs to does not start, and
    // neither does what would follow it.
    void badWindowStateIsTold_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addRow("first action's, a word") << "Window" << "abc";
        QTest::addRow("first action's, beyond 16 bits") << "Window" << "70000";
        QTest::addRow("second action's") << "2ndWindow" << "max";
    }
    void badWindowStateIsTold()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        const QString first = folder() + QStringLiteral("/first.ran");
        const QString second = folder() + QStringLiteral("/second.ran");
        QFile::remove(first);
        QFile::remove(second);
        QList<QPair<QString, QString>> keys{{"Command", "/usr/bin/touch"}, {"Args", '"' + first + '"'},
                                            {"Window", "0"}, {"2ndCommand", "/usr/bin/touch"},
                                            {"2ndArgs", '"' + second + '"'}, {"2ndWindow", "0"}};
        keys << qMakePair(key, stored);
        writePreset(QStringLiteral("Render"), keys);
        const QString document = folder() + QStringLiteral("/piece.csd");
        QVERIFY(writeBytes(document, QByteArray()));
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Render"));
        // The second action's is told as that action's: the first has run.
        const QString what = key == QLatin1String("2ndWindow") ? "The second action of the preset Render"
                                                               : "The preset Render";
        const QString why = what + " cannot run: its window state (" + key + ") is \"" + stored
                            + "\", where a whole number is wanted: 0 Hidden, 1 Normal, 2 Minimized or 3 Maximized.";
        QTRY_COMPARE(m_boxes.texts(),
                     QStringList{ErrorReporter::errorReportText(QString(), why, ErrorReporter::ErrorNumber::TypeMismatch)});
        QCOMPARE(m_boxes.boxes.first().kind.icon, Platform::MessageIcon::Critical);
        QTest::qWait(300);
        QCOMPARE(QFileInfo::exists(first), key == QLatin1String("2ndWindow"));
        QVERIFY(!QFileInfo::exists(second));
    }

    // A program shown in a terminal: the terminal starts in the user's home,
    // the program in the preset's folder. With "." first in PATH, a
    // terminal's launcher script (as lxterm and uxterm are) that runs xterm
    // by name never runs an "xterm" or "sh" lying in the document's folder;
    // with a second action waiting or without one.
    void terminalStartsInAFolderOfItsOwn_data()
    {
        QTest::addColumn<bool>("secondAction");
        QTest::addRow("alone") << false;
        QTest::addRow("second action waiting") << true;
    }
    void terminalStartsInAFolderOfItsOwn()
    {
        QFETCH(bool, secondAction);
        QTemporaryDir place;
        QVERIFY(place.isValid());
        const QString home = place.filePath(QStringLiteral("home"));
        const QString bin = place.filePath(QStringLiteral("bin"));
        const QString shared = place.filePath(QStringLiteral("shared pieces"));
        const QString records = place.filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(records));
        // A launcher in the manner of lxterm, and the "xterm" it runs.
        QVERIFY(writeScript(bin + QStringLiteral("/lxterm"),
                            "pwd > '" + records.toUtf8() + "/terminal'\nexec xterm \"$@\"\n"));
        QVERIFY(writeScript(bin + QStringLiteral("/xterm"), "[ \"$1\" = -e ] && shift\nexec \"$@\"\n"));
        // What another user left in the shared folder.
        for (const char *planted : {"xterm", "sh"})
            QVERIFY(writeScript(shared + QLatin1Char('/') + QLatin1String(planted),
                                "touch '" + records.toUtf8() + "/planted " + planted + "'\n"));
        const QString document = shared + QStringLiteral("/piece.csd");
        QVERIFY(writeBytes(document, QByteArray()));

        const QByteArray path = qgetenv("PATH");
        const QByteArray homeWas = qgetenv("HOME");
        qputenv("PATH", ".:" + QFile::encodeName(bin) + ':' + path);
        qputenv("HOME", QFile::encodeName(home));
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qputenv("HOME", homeWas);
        });
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Terminal"),
                                        QStringLiteral("lxterm -e"));
        QList<QPair<QString, QString>> keys{{"Command", "/bin/sh"},
                                            {"Args", "-c \"pwd > '" + records + "/program'\""},
                                            {"Folder", shared},
                                            {"Window", "1"}};
        if (secondAction) {
            keys << qMakePair(QStringLiteral("2ndCommand"), QStringLiteral("/usr/bin/touch"));
            keys << qMakePair(QStringLiteral("2ndArgs"), "\"" + records + "/second\"");
            keys << qMakePair(QStringLiteral("2ndWindow"), QStringLiteral("0"));
        }
        writePreset(QStringLiteral("Where"), keys);
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Where"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(records + QStringLiteral("/program")), 20000);
        if (secondAction)
            QTRY_VERIFY(QFileInfo::exists(records + QStringLiteral("/second")));
        QTest::qWait(300);
        QCOMPARE(readBytes(records + QStringLiteral("/terminal")).trimmed(), QFile::encodeName(home));
        QCOMPARE(readBytes(records + QStringLiteral("/program")).trimmed(), QFile::encodeName(shared));
        QCOMPARE(QDir(records).entryList(QDir::Files, QDir::Name),
                 secondAction ? QStringList({"program", "second", "terminal"}) : QStringList({"program", "terminal"}));
        QVERIFY(consoles().isEmpty());
        QVERIFY(m_boxes.isEmpty());
    }

    // A terminal that fails before it runs the program leaves the program
    // to an output window of ours, which opens at its top, where it says
    // what the terminal said, however much that is, its note wrapped at the
    // window's width; the note stays in view while the program writes,
    // until the user scrolls: from then on, what the program writes while
    // the window shows its end follows.
    void outputWindowOpensAtItsTop_data()
    {
        QTest::addColumn<QByteArray>("said");   // what the terminal writes
        QTest::addColumn<QByteArray>("render"); // what the program does; it may wait for a file "go"
        QTest::addColumn<bool>("secondAction");
        QTest::addColumn<bool>("scrolled");     // the user scrolls to the end once 60 lines are there
        // More than the window shows at once.
        const QByteArray much = "seq 1 40 >&2\necho 'cannot open display' >&2\n";
        const QByteArray little = "echo 'cannot open display' >&2\n";
        QTest::addRow("the terminal said much") << much << QByteArray("echo rendering\n") << false << false;
        QTest::addRow("the terminal said much, a second action waiting")
            << much << QByteArray("echo rendering\n") << true << false;
        QTest::addRow("output written after the opening")
            << little << QByteArray("sleep 1\nseq 1 60\n") << false << false;
        QTest::addRow("output written after the user scrolled to the end")
            << little << QByteArray("seq 1 60\nwhile [ ! -e go ]; do sleep 0.05; done\nseq 61 120\n") << false
            << true;
    }
    void outputWindowOpensAtItsTop()
    {
        QFETCH(QByteArray, said);
        QFETCH(QByteArray, render);
        QFETCH(bool, secondAction);
        QFETCH(bool, scrolled);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        QVERIFY(writeScript(bin.filePath(QStringLiteral("broken terminal")), said + "exit 1\n"));
        QVERIFY(writeScript(bin.filePath(QStringLiteral("render")), render));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("Terminal"),
                                        '"' + bin.filePath(QStringLiteral("broken terminal")) + "\" -e");
        QList<QPair<QString, QString>> keys{{"Command", bin.filePath(QStringLiteral("render"))},
                                            {"Folder", bin.path()},
                                            {"Window", "1"}};
        if (secondAction) {
            keys << qMakePair(QStringLiteral("2ndCommand"), QStringLiteral("/bin/true"));
            keys << qMakePair(QStringLiteral("2ndWindow"), QStringLiteral("0"));
        }
        writePreset(QStringLiteral("Render"), keys);
        const QString document = folder() + QStringLiteral("/piece.csd");
        QVERIFY(writeBytes(document, QByteArray()));
        MainWindow w;
        runFromTheBar(w, document, QStringLiteral("Render"));
        QTRY_COMPARE_WITH_TIMEOUT(consoles().size(), 1, 20000);
        ConsoleWindow *console = consoles().first();
        QVERIFY(QTest::qWaitForWindowExposed(console));
        auto *output = console->findChild<QPlainTextEdit *>();
        QVERIFY(output);
        QScrollBar *bar = output->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        if (scrolled) {
            QTRY_VERIFY_WITH_TIMEOUT(console->text().contains(QStringLiteral("\n60\n")), 10000);
            QTRY_VERIFY(bar->maximum() > 0);
            QCOMPARE(bar->value(), 0);
            // The wheel turned down, as far as it goes (a turn scrolls a page at most).
            const QPoint middle = output->viewport()->rect().center();
            for (int turn = 0; turn < 20 && bar->value() < bar->maximum(); ++turn) {
                QWheelEvent wheel(middle, output->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120 * 10),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(output->viewport(), &wheel);
            }
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(writeBytes(bin.filePath(QStringLiteral("go")), QByteArray()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(console->text().contains(QStringLiteral("render finished.")), 10000);
        const QString told = QStringLiteral("The terminal broken terminal failed with exit code 1 before it could run "
                                            "render, which runs in this window instead. It said:\n");
        QVERIFY2(console->text().startsWith(told), qPrintable(console->text()));
        QVERIFY2(console->text().contains(QStringLiteral("cannot open display\n")), qPrintable(console->text()));
        QVERIFY(bar->maximum() > 0);
        if (scrolled) {
            QCOMPARE(bar->value(), bar->maximum());
            return;
        }
        QCOMPARE(bar->value(), 0);
        QCOMPARE(output->cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
        // The whole note is in view, its end included.
        QTextCursor saidAt(output->document());
        saidAt.setPosition(int(told.indexOf(QStringLiteral("It said:")) + 8));
        const QRect end = output->cursorRect(saidAt);
        QVERIFY2(output->viewport()->rect().contains(end),
                 qPrintable(QStringLiteral("\"It said:\" ends at %1,%2 in a view of %3x%4")
                                .arg(end.x())
                                .arg(end.y())
                                .arg(output->viewport()->width())
                                .arg(output->viewport()->height())));
        QVERIFY(m_boxes.isEmpty());
    }
};

QTEST_MAIN(tst_mainwindowpresets)
#include "tst_mainwindowpresets.moc"
