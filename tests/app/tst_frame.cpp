// The main window's frame: its layout kept across runs, the commands enabled
// by document type, the back/next history, toolbar and key dispatch, the
// status line's file information, the File menu's state, dropped files and
// the hand-over from a second start.
#include "core/document/documentstate.h"
#include "core/document/recentfiles.h"
#include "core/system/messages.h"
#include "core/settings/settingsstore.h"
#include "app/mainwindow/coolbar.h"
#include "editor/editorcontrol.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/icons.h"
#include "app/mainwindow/maintoolbar.h"
#include "app/mainwindow/navigation.h"
#include "core/settings/settings.h"
#include "app/mainwindow/sidepanel.h"
#include "app/mainwindow/startup.h"
#include "app/mainwindow/statusline.h"
#include "app/mainwindow/statustext.h"
#include "app/mainwindow/typeenable.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// Counts the key presses that reach the object it watches.
struct KeySpy : QObject
{
    int presses = 0;
    // Counts each key press but returns false, so the event still reaches the watched object.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};
// Section that holds the window's stored layout keys.
const QString kOptions = QStringLiteral("Options");
// Reads one key of that section from the current settings store; a key never written reads as an
// empty string.
QString opt(const char *key) { return SettingsStore::instance().read(kOptions, QLatin1String(key)); }
} // namespace

class tst_frame : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Texts of the message boxes shown through the handler installed in init, in order.
    QStringList m_boxes;
    // What each box returns; reset to AnswerNo before every test.
    int m_answer = Platform::AnswerNo;

    // Returns the new file's path, or an empty string when the file cannot be opened for writing.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Standard paths point to test locations, so the tests keep clear of the user's own
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // The counter gives each test its own settings file, s1.ini, s2.ini and so on, so keys
        // written by one test are never read by the next.
        static int n = 0;
        SettingsStore::setInstancePath(m_dir.filePath(QStringLiteral("s%1.ini").arg(++n)));
        m_boxes.clear();
        m_answer = Platform::AnswerNo;
        // Every box is recorded and answered with m_answer, so a test sets the answer before the
        // action that asks.
        Platform::setMessageHandler([this](const QString &text, int, const QString &) {
            m_boxes << text;
            return m_answer;
        });
        // CurrentDocument's fields are shared statics that each window reads and writes, so they
        // are reset before every test.
        Startup::setCommandLineText(QStringLiteral("/i"));
        CurrentDocument::CurrentFile.clear();
        CurrentDocument::CurrentType = 0;
        CurrentDocument::CurrentPlatform = 0;
        CurrentDocument::Modified = false;
        CurrentDocument::Busy = false;
    }
    // Boxes shown after a test no longer reach a handler that captures this test object.
    void cleanup() { Platform::setMessageHandler({}); }

    // ---- Layout and restore ------------------------------------------------

    void defaultLayoutWithNoKeys()
    {
        MainWindow w;
        CoolBar *bar = w.coolBar();
        // With no stored keys there are four bands, all visible, each on its own row and without a
        // caption.
        QCOMPARE(bar->bandCount(), 4);
        QCOMPARE(bar->visibleBandCount(), 4);
        QCOMPARE(bar->rowCount(), 4);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(bar->bandCaption(i).isEmpty());
        for (int i = 0; i < 4; ++i)
            QVERIFY(w.toolbarAction(i)->isChecked());
        QVERIFY(w.statusBarAction()->isChecked());
        QVERIFY(w.outlineAction()->isChecked() && w.relatedAction()->isChecked());
        QVERIFY(!w.labelsAction(0)->isChecked() && !w.labelsAction(2)->isChecked());
        QVERIFY(!w.loopAction()->isChecked());
        QVERIFY(w.toolbar()->button(QStringLiteral("new"))->autoRaise());
        QVERIFY(w.outlineHost() && w.relatedHost() && w.opcodeBandHost() && w.playerBandHost()
                && w.presetsBandHost());
        QVERIFY(w.outlineHost()->layout() && w.presetsBandHost()->layout());
    }

    // The first window changes layout and closes, which writes the keys; the second reads them
    // back.
    void layoutKeptAcrossTwoLifetimes()
    {
        {
            MainWindow w;
            w.move(100, 80);
            w.resize(700, 500);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.toggleToolbar(1);
            w.toggleStatusBar();
            w.toggleLabels(0);
            w.toggleLabels(2);
            w.toggleRelatedFiles();
            w.loopAction()->setChecked(true);
            w.coolBar()->setBandWidth(3, 250);
            w.coolBar()->setBandNewRow(4, false);
            w.setPanelWidth(180);
            QVERIFY(w.close());
        }
        // Positions and sizes are stored as pixels times 15: x 100 gives 1500, y 80 gives 1200,
        // width 700 gives 10500, height 500 gives 7500.
        QCOMPARE(opt("X"), QStringLiteral("1500"));
        QCOMPARE(opt("Y"), QStringLiteral("1200"));
        QCOMPARE(opt("Width"), QStringLiteral("10500"));
        QCOMPARE(opt("Height"), QStringLiteral("7500"));
        QCOMPARE(opt("Window"), QStringLiteral("0"));
        // A shown band is stored as -1 and a hidden one as 0; toolbar 1 was hidden.
        QCOMPARE(opt("Band0"), QStringLiteral("-1"));
        QCOMPARE(opt("Band1"), QStringLiteral("0"));
        QCOMPARE(opt("StatusBar"), QStringLiteral("0"));
        QCOMPARE(opt("Labels"), QStringLiteral("-1"));
        QCOMPARE(opt("PresetsLabels"), QStringLiteral("0"));
        QCOMPARE(opt("RelatedFiles"), QStringLiteral("0"));
        QCOMPARE(opt("BandWidth3"), QStringLiteral("250"));
        QCOMPARE(opt("BandRow1"), QStringLiteral("0"));
        QCOMPARE(opt("BandRow4"), QStringLiteral("0"));
        QCOMPARE(opt("PanelWidth"), QStringLiteral("180"));
        QCOMPARE(opt("PanelBandRow2"), QStringLiteral("0"));
        // After one writing close from no key, Used reads 2; the second lifetime's close makes it
        // 3.
        QCOMPARE(opt("Used"), QStringLiteral("2"));
        QVERIFY(!opt("Font").isEmpty());
        {
            MainWindow w;
            QCOMPARE(w.pos(), QPoint(100, 80));
            QCOMPARE(w.size(), QSize(700, 500));
            // Toolbar action 1 maps to band 2 of the cool bar, band 1 staying shown.
            QVERIFY(!w.toolbarAction(1)->isChecked());
            QVERIFY(!w.coolBar()->isBandVisible(2));
            QVERIFY(w.coolBar()->isBandVisible(1));
            QVERIFY(!w.statusBarAction()->isChecked());
            QVERIFY(w.statusLine()->isHidden());
            QVERIFY(w.labelsAction(0)->isChecked());
            QVERIFY(w.toolbar()->labels());
            // With labels on, the side panel's first band shows its caption.
            QCOMPARE(w.sidePanel()->bandCaption(1), QStringLiteral("Code Outline"));
            QVERIFY(!w.relatedAction()->isChecked());
            QVERIFY(!w.sidePanel()->isBandVisible(2));
            QVERIFY(!w.toolbar()->isButtonPressed(QStringLiteral("related")));
            QVERIFY(w.loopAction()->isChecked());
            QCOMPARE(w.coolBar()->bandWidth(3), 250);
            QVERIFY(!w.coolBar()->bandNewRow(4));
            QVERIFY(w.coolBar()->bandNewRow(3));
            QCOMPARE(w.panelWidth(), 180);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The splitter's sizes settle only after the shown window is laid out, so the check
            // retries.
            QTRY_COMPARE(w.splitter()->sizes().value(0), 180);
            QVERIFY(w.close());
        }
        QCOMPARE(opt("Used"), QStringLiteral("3"));
    }

    // A modified document asks before closing; Cancel keeps the window open and writes no key at
    // all.
    void cancelledCloseWritesNothing()
    {
        MainWindow w;
        w.show();
        CurrentDocument::Modified = true;
        m_answer = Platform::AnswerCancel;
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("Save changes to Untitled")));
        QVERIFY(opt("Used").isEmpty());
        QVERIFY(opt("Band0").isEmpty());
        m_answer = Platform::AnswerNo;
        // Answering No lets the close go on and the keys are written.
        QVERIFY(w.close());
        QCOMPARE(opt("Used"), QStringLiteral("2"));
    }

    void placementOffEveryScreenComesBack()
    {
        // A placement far beyond any screen is brought back so the window overlaps the primary
        // screen.
        SettingsStore::instance().write(kOptions, QStringLiteral("X"), QStringLiteral("-900000"));
        SettingsStore::instance().write(kOptions, QStringLiteral("Y"), QStringLiteral("-900000"));
        MainWindow w;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.intersects(QRect(w.pos(), w.size())));
    }

    void maximisedStateRestoredAndStored()
    {
        SettingsStore::instance().write(kOptions, QStringLiteral("X"), QStringLiteral("1500"));
        // Window 2 restores maximised and is written back as 2 on close.
        SettingsStore::instance().write(kOptions, QStringLiteral("Window"), QStringLiteral("2"));
        MainWindow w;
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        w.show();
        QVERIFY(w.close());
        QCOMPARE(opt("Window"), QStringLiteral("2"));
        // The normal placement of the earlier run stays.
        QCOMPARE(opt("X"), QStringLiteral("1500"));
    }

    void minimisedCloseKeepsThePlacement()
    {
        // Closing while minimised writes no Window key and keeps the stored X, though Used is
        // still written.
        SettingsStore::instance().write(kOptions, QStringLiteral("X"), QStringLiteral("1500"));
        MainWindow w;
        QStringList ran;
        for (const char *name : {"CloseSound", "UnloadFind"})
            w.setCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
        w.show();
        w.setWindowState(Qt::WindowMinimized);
        w.move(300, 300);
        QVERIFY(w.close());
        QCOMPARE(opt("X"), QStringLiteral("1500"));
        QVERIFY(opt("Window").isEmpty());
        QCOMPARE(opt("Used"), QStringLiteral("2"));
        QCOMPARE(ran, (QStringList{QStringLiteral("CloseSound"), QStringLiteral("UnloadFind")}));
    }

    void hidingEveryBandHidesItsBar()
    {
        MainWindow w;
        w.show();
        // Hiding all four toolbar bands hides the whole cool bar; showing one brings it back.
        for (int i = 0; i < 4; ++i)
            w.toggleToolbar(i);
        QVERIFY(w.coolBar()->isHidden());
        w.toggleToolbar(2);
        QVERIFY(!w.coolBar()->isHidden());
        // The side panel hides only when both outline and related files are off.
        w.toggleOutline();
        QVERIFY(!w.sidePanel()->isHidden());
        w.toggleRelatedFiles();
        QVERIFY(w.sidePanel()->isHidden());
        w.toggleRelatedFiles();
        QVERIFY(!w.sidePanel()->isHidden());
        CurrentDocument::Modified = false;
        w.close();
    }

    void toggleRunsTheTreeCommands()
    {
        MainWindow w;
        QStringList ran;
        // Turning the outline off runs ClearOutline and on runs BuildOutline; turning related
        // files off runs ClearRelated; the two toggles of toolbar 1 together run FillOpcodeCombo
        // once.
        for (const char *name : {"BuildOutline", "ClearOutline", "RefreshRelated", "ClearRelated", "FillOpcodeCombo"})
            w.setCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
        w.toggleOutline();
        w.toggleOutline();
        w.toggleRelatedFiles();
        w.toggleToolbar(1);
        w.toggleToolbar(1);
        QCOMPARE(ran, (QStringList{QStringLiteral("ClearOutline"), QStringLiteral("BuildOutline"),
                                   QStringLiteral("ClearRelated"), QStringLiteral("FillOpcodeCombo")}));
    }

    // ---- commands by type ------------------------------------------------------

    void typeEnable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("enabled");
        QTest::addRow("other text disables all") << 0 << QString();
        // Each row lists the commands that are on for that document type; every other one of the
        // eleven is off.
        QTest::addRow("orchestra") << 1
                                   << QStringLiteral("mnuHeader mnuNewInstr mnuNewMacro mnuNewInclude mnuScore "
                                                     "mnuInstrEdit mnuPMapping mnuCSD0");
        QTest::addRow("score") << 2
                               << QStringLiteral("mnuNewMacro mnuNewInclude mnuOrchestra mnuInstrEdit mnuInstrGUI "
                                                 "mnuCSD0");
        QTest::addRow("unified") << 3
                                 << QStringLiteral("mnuHeader mnuNewInstr mnuNewMacro mnuNewInclude mnuOrchestra "
                                                   "mnuScore mnuInstrEdit mnuInstrGUI mnuPMapping mnuCSD1");
    }
    void typeEnable()
    {
        QFETCH(int, type);
        QFETCH(QString, enabled);
        const QStringList on = enabled.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        MainWindow w;
        const QStringList commands = typeEnable::commands();
        // Each command gets a handler, since a command without one stays disabled whatever the
        // type.
        QCOMPARE(commands.size(), 11);
        for (const QString &name : commands)
            w.setCommand(name, [] {});
        CurrentDocument::CurrentType = quint8(type);
        w.typeEnable();
        for (const QString &name : commands)
            QVERIFY2(w.commandAction(name)->isEnabled() == on.contains(name), qPrintable(name));
        MainToolbar *tb = w.toolbar();
        // The toolbar's orchestra, score and slider buttons follow the mnuOrchestra, mnuScore and
        // mnuInstrGUI commands.
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("orchestra")), on.contains(QStringLiteral("mnuOrchestra")));
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("score")), on.contains(QStringLiteral("mnuScore")));
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("slider")), on.contains(QStringLiteral("mnuInstrGUI")));
    }

    void designedStatesAndUnknownType()
    {
        MainWindow w;
        for (const QString &name : typeEnable::commands())
            w.setCommand(name, [] {});
        // Before any document: the three tools on, the rest off.
        QVERIFY(w.commandAction(QStringLiteral("mnuInstrEdit"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuInstrGUI"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuPMapping"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuHeader"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuNewMacro"))->isEnabled());
        // An unknown type such as 9 turns on the macro, include and tool commands but leaves the
        // header off.
        CurrentDocument::CurrentType = 9;
        w.typeEnable();
        QVERIFY(w.commandAction(QStringLiteral("mnuNewMacro"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuNewInclude"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuHeader"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuInstrEdit"))->isEnabled());
    }

    void commandsWithoutHandlerAreDisabled()
    {
        MainWindow w;
        // Commands with no handler are off in the menu and on the toolbar until one is set.
        QVERIFY(!w.commandAction(QStringLiteral("mnuAbout"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuRunCsound"))->isEnabled());
        QVERIFY(!w.toolbar()->isButtonEnabled(QStringLiteral("runcsound")));
        // The editor's own clipboard and undo work from the start.
        QVERIFY(w.commandAction(QStringLiteral("mnuUndo"))->isEnabled());
        // The editor's clipboard and undo commands start enabled without a set handler.
        QVERIFY(w.toolbar()->isButtonEnabled(QStringLiteral("copy")));
        w.setCommand(QStringLiteral("mnuRunCsound"), [] {});
        QVERIFY(w.commandAction(QStringLiteral("mnuRunCsound"))->isEnabled());
        QVERIFY(w.toolbar()->isButtonEnabled(QStringLiteral("runcsound")));
    }

    void openingEnablesByType()
    {
        const QString orc = writeFile(QStringLiteral("a.orc"), "instr 1\nendin\n");
        MainWindow w;
        for (const QString &name : typeEnable::commands())
            w.setCommand(name, [] {});
        // A .orc file opens as an orchestra, so Score is on and Orchestra off; a new type 0
        // document turns Score off again.
        QVERIFY(w.openFile(orc));
        QVERIFY(w.commandAction(QStringLiteral("mnuScore"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuOrchestra"))->isEnabled());
        w.newFile(QString(), 0);
        QVERIFY(!w.commandAction(QStringLiteral("mnuScore"))->isEnabled());
    }

    // ---- history ----------------------------------------------------------------

    void navigationSteps()
    {
        Navigation nav;
        QStringList opened;
        nav.openFile = [&](const QString &p) { opened << p; };
        // An empty history has nowhere to go, and position counts the entries up to the current
        // one, 0 when empty.
        QVERIFY(!nav.go(-1));
        QVERIFY(!nav.go(1));
        QCOMPARE(nav.position, 0);
        QVERIFY(!nav.locked);
        for (const char *name : {"A", "B", "C"}) {
            auto e = std::make_shared<NavigationFile>();
            e->filename = QLatin1String(name);
            nav.add(e);
        }
        QCOMPARE(nav.position, 3);
        QVERIFY(nav.canGoBack() && !nav.canGoNext());
        // Two steps back from position 3 opens A through openFile and sets locked; items are
        // numbered from 1.
        QVERIFY(nav.go(-2));
        QCOMPARE(opened, QStringList{QStringLiteral("A")});
        QVERIFY(nav.locked);
        QCOMPARE(nav.nextCount(), 2);
        QCOMPARE(nav.backCount(), 0);
        QCOMPARE(nav.nextItem()->filename, QStringLiteral("B"));
        QVERIFY(nav.backItem()->filename.isEmpty());
        // At A nothing lies behind, so a further step back fails.
        QVERIFY(!nav.go(-1));
        nav.locked = false;
        auto d = std::make_shared<NavigationFile>();
        d->filename = QStringLiteral("D");
        // Adding from A drops B and C ahead, leaving A and D.
        nav.add(d);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("A"));
        QCOMPARE(nav.item(2)->filename, QStringLiteral("D"));
        // The same path in other letters is the same document.
        auto a = std::make_shared<NavigationFile>();
        a->filename = QStringLiteral("a");
        // Adding a matches A in other letters: the earlier entry is dropped and the new one goes
        // to the end, so D moves to item 1.
        nav.add(a);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("D"));
        QCOMPARE(nav.position, 2);
    }

    void navigationLimitDropsOldest()
    {
        // With a limit of 3, five adds keep only 2, 3 and 4, and position stays at 3.
        Navigation nav(3);
        for (int i = 0; i < 5; ++i) {
            auto e = std::make_shared<NavigationFile>();
            e->filename = QString::number(i);
            nav.add(e);
        }
        QCOMPARE(nav.count(), 3);
        QCOMPARE(nav.position, 3);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("2"));
        QCOMPARE(nav.currentItem()->filename, QStringLiteral("4"));
    }

    void backAndNextRestoreSelections()
    {
        const QString a = writeFile(QStringLiteral("hist_a.orc"), "instr 1\nendin\nsome text here\n");
        const QString b = writeFile(QStringLiteral("hist_b.sco"), "i 1 0 1\ni 1 1 1\n");
        const QString c = writeFile(QStringLiteral("hist_c.txt"), "plain text file\n");
        const QString d = writeFile(QStringLiteral("hist_d.txt"), "another\n");
        MainWindow w;
        MainToolbar *tb = w.toolbar();
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("back")));
        QVERIFY(w.openFile(a));
        // setSel takes start and end: 3 to 8 is restored below as start 3, length 5.
        w.editor()->setSel(3, 8);
        QVERIFY(w.openFile(b));
        w.editor()->setSel(2, 4);
        QVERIFY(w.openFile(c));
        QCOMPARE(w.history().count(), 3);
        QVERIFY(tb->isButtonEnabled(QStringLiteral("back")));
        QCOMPARE(tb->button(QStringLiteral("back"))->toolTip(), QStringLiteral("Back to hist_b.sco"));
        QCOMPARE(tb->dropDownMenu(QStringLiteral("back"))->actions().size(), 2);
        // The back menu lists the entries behind, nearest first, each with an & before the name.
        QCOMPARE(tb->dropDownMenu(QStringLiteral("back"))->actions().first()->text(), QStringLiteral("&hist_b.sco"));
        const QStringList recentBefore = RecentFiles::entries();

        // The button steps back from c to b, then the menu's first entry steps back to a.
        w.runToolbarButton(QStringLiteral("back"), false);
        w.runToolbarButtonMenu(QStringLiteral("back"), 1);
        QCOMPARE(CurrentDocument::CurrentFile, a);
        QCOMPARE(w.editor()->selStart(), 3);
        QCOMPARE(w.editor()->selLength(), 5);
        // Stepping through the history leaves the recent files list unchanged.
        QCOMPARE(RecentFiles::entries(), recentBefore);
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("back")));
        QVERIFY(tb->button(QStringLiteral("back"))->toolTip().isEmpty());
        // At the first entry back is off with no tooltip, and the next list runs nearest first: b,
        // then c.
        QCOMPARE(tb->button(QStringLiteral("next"))->toolTip(), QStringLiteral("Go to hist_b.sco"));
        QList<QAction *> next = tb->dropDownMenu(QStringLiteral("next"))->actions();
        QCOMPARE(next.size(), 2);
        QCOMPARE(next.at(0)->text(), QStringLiteral("&hist_b.sco"));
        QCOMPARE(next.at(1)->text(), QStringLiteral("&hist_c.txt"));

        // The second item of the next list goes two entries ahead.
        next.at(1)->trigger();
        QCOMPARE(CurrentDocument::CurrentFile, c);
        // One step back from c lands on b, with its selection 2 to 4 restored as start 2, length
        // 2.
        w.runToolbarButtonMenu(QStringLiteral("back"), 1);
        QCOMPARE(CurrentDocument::CurrentFile, b);
        QCOMPARE(w.editor()->selStart(), 2);
        QCOMPARE(w.editor()->selLength(), 2);

        // Opening from the middle drops the entries ahead.
        QVERIFY(w.openFile(d));
        // Opening d from b drops c, leaving a, b and d.
        QCOMPARE(w.history().count(), 3);
        QCOMPARE(w.history().item(2)->filename, b);
        QCOMPARE(w.history().item(3)->filename, d);
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("next")));
    }

    void cancelledStepKeepsTheLock()
    {
        const QString a = writeFile(QStringLiteral("lock_a.txt"), "a\n");
        const QString b = writeFile(QStringLiteral("lock_b.txt"), "b\n");
        MainWindow w;
        QVERIFY(w.openFile(a));
        QVERIFY(w.openFile(b));
        CurrentDocument::Modified = true;
        m_answer = Platform::AnswerCancel;
        // With a modified document and Cancel, the step still returns true and position moves to
        // 1, but b stays open and the lock stays set.
        QVERIFY(w.history().go(-1));
        QCOMPARE(CurrentDocument::CurrentFile, b);
        QVERIFY(w.historyLocked());
        QCOMPARE(w.history().position, 1);
        // The next completed open records nothing and clears the lock.
        m_answer = Platform::AnswerNo;
        QVERIFY(w.openFile(a));
        QVERIFY(!w.historyLocked());
        QCOMPARE(w.history().count(), 2);
    }

    // ---- Toolbar and keys ------------------------------------------------------

    void ctrlClickChoosesTheAlternative_data()
    {
        // Each button runs one command on a plain click and another with Ctrl held; runcsound runs
        // the same one both ways.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("withCtrl");
        QTest::addRow("find") << "find" << "mnuFind" << "mnuReplace";
        QTest::addRow("comment") << "comment" << "mnuComment" << "mnuUncomment";
        QTest::addRow("fontsize") << "fontsize" << "mnuFontSize0" << "mnuFontSize1";
        QTest::addRow("code") << "code" << "mnuCodeRes" << "mnuCodeResAdd";
        QTest::addRow("slider") << "slider" << "mnuInstrGUI" << "mnuInstrEdit";
        QTest::addRow("run csound ignores ctrl") << "runcsound" << "mnuRunCsound" << "mnuRunCsound";
    }
    void ctrlClickChoosesTheAlternative()
    {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QFETCH(QString, withCtrl);
        MainWindow w;
        w.show();
        QStringList ran;
        for (const QString &name : {plain, withCtrl})
            w.setCommand(name, [&ran, name] { ran << name; });
        // Type 3 turns every type command on, so each button in the table is enabled.
        CurrentDocument::CurrentType = 3;
        w.typeEnable();
        QToolButton *button = w.toolbar()->button(key);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(ran, (QStringList{plain, withCtrl}));
        // shiftState keeps the value from the last left click, 2 after the Ctrl click; a right
        // click leaves it as it was.
        QCOMPARE(w.toolbar()->shiftState(), 2);
        // A right-button release records nothing.
        QTest::mouseClick(button, Qt::RightButton);
        QCOMPARE(w.toolbar()->shiftState(), 2);
        w.close();
    }

    void panelButtonsFollowTheirToggles()
    {
        MainWindow w;
        w.show();
        QToolButton *browse = w.toolbar()->button(QStringLiteral("browse"));
        // The browse button and the outline action mirror each other whichever one is used.
        QVERIFY(browse->isChecked());
        QTest::mouseClick(browse, Qt::LeftButton);
        QVERIFY(!w.outlineAction()->isChecked());
        QVERIFY(!browse->isChecked());
        w.outlineAction()->trigger();
        QVERIFY(w.outlineAction()->isChecked());
        QVERIFY(browse->isChecked());
        w.close();
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("preset"); // 0-based index run, -1 none
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("swallowed");
        const int ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier), kp = int(Qt::KeypadModifier);
        // Ctrl with digit 1 to 9 runs presets 0 to 8 and 0 runs index 9; Alt covers indexes 10 to
        // 19, so Alt+0 runs 19.
        QTest::addRow("Ctrl+3 runs the third") << int(Qt::Key_3) << ctrl << 2 << QString() << true;
        QTest::addRow("Ctrl+0 runs the tenth") << int(Qt::Key_0) << ctrl << 9 << QString() << true;
        QTest::addRow("Alt+1 runs the eleventh") << int(Qt::Key_1) << alt << 10 << QString() << true;
        QTest::addRow("Alt+0 runs the twentieth") << int(Qt::Key_0) << alt << 19 << QString() << true;
        QTest::addRow("Ctrl+Shift+2 ignores Shift")
            << int(Qt::Key_2) << (ctrl | int(Qt::ShiftModifier)) << 1 << QString() << true;
        // Ctrl and Alt together, or a keypad digit, run no preset and the key goes on to the
        // editor.
        QTest::addRow("Ctrl+Alt+1 runs nothing") << int(Qt::Key_1) << (ctrl | alt) << -1 << QString() << false;
        QTest::addRow("keypad digit runs nothing") << int(Qt::Key_1) << (ctrl | kp) << -1 << QString() << false;
        // Ctrl with keypad plus or minus runs a font size command, yet the key still reaches the
        // editor.
        QTest::addRow("Ctrl+NumPad + enlarges") << int(Qt::Key_Plus) << (ctrl | kp) << -1 << "mnuFontSize0" << false;
        QTest::addRow("Ctrl+NumPad - shrinks") << int(Qt::Key_Minus) << (ctrl | kp) << -1 << "mnuFontSize1" << false;
        QTest::addRow("Ctrl+Alt+NumPad + nothing") << int(Qt::Key_Plus) << (ctrl | alt | kp) << -1 << QString()
                                                   << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, preset);
        QFETCH(QString, command);
        QFETCH(bool, swallowed);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<int> presets;
        // runPresetAt receives the 0-based preset index.
        w.runPresetAt = [&presets](int index) { presets << index; };
        QStringList ran;
        for (const char *name : {"mnuFontSize0", "mnuFontSize1"})
            w.setCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
        // The key goes to a child; the window sees it first.
        QWidget *target = w.editor();
        KeySpy spy;
        // The spy sits on the editor itself, so it counts only presses the window lets through.
        target->installEventFilter(&spy);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(target, &press);
        QCOMPARE(presets, preset < 0 ? QList<int>{} : QList<int>{preset});
        QCOMPARE(ran, command.isEmpty() ? QStringList{} : QStringList{command});
        // A swallowed key is kept from the editor.
        QCOMPARE(spy.presses, swallowed ? 0 : 1);
        CurrentDocument::Modified = false;
        w.close();
    }

    void digitWithoutPresetIsSwallowed()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.editor()->setFocus();
        // Ctrl or Alt with a digit is kept from the editor even when no preset runs, so no 5 is
        // typed; a plain 5 is.
        QTest::keyClick(w.editor(), Qt::Key_5, Qt::ControlModifier);
        QTest::keyClick(w.editor(), Qt::Key_5, Qt::AltModifier);
        QVERIFY(w.editor()->text().isEmpty());
        QTest::keyClick(w.editor(), Qt::Key_5);
        QCOMPARE(w.editor()->text(), QStringLiteral("5"));
        CurrentDocument::Modified = false;
        w.close();
    }

    // ---- Status line -----------------------------------------------------------

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Below 1024 bytes the size is given in bytes only; from 1024 it is shown in Kb with one
        // decimal, dropped when 0.
        QTest::addRow("below a kilobyte") << qint64(1023) << "1023 bytes";
        QTest::addRow("one kilobyte") << qint64(1024) << "1Kb (1024 bytes)";
        QTest::addRow("one decimal") << qint64(1536) << "1.5Kb (1536 bytes)";
        // 2304 / 1024 is 2.25, shown as 2.2; 3456 / 1024 is 3.375, shown as 3.4.
        QTest::addRow("tie to even") << qint64(2304) << "2.2Kb (2304 bytes)";
        // 1048575 / 1024 is 1023.999, which rounds to 1024Kb; one more byte reaches 1Mb.
        QTest::addRow("just below a megabyte") << qint64(1048575) << "1024Kb (1048575 bytes)";
        QTest::addRow("one megabyte") << qint64(1048576) << "1Mb (1048576 bytes)";
        QTest::addRow("tie to even upward") << qint64(3456) << "3.4Kb (3456 bytes)";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The C locale makes the decimal separator a point.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(statusText::sizeText(bytes), text);
    }

    void dateAndAttributes()
    {
        QLocale::setDefault(QLocale::c());
        const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
        const QString plain = statusText::dateAttributes(midnight, false, false, false);
        // No time at exactly midnight.
        QCOMPARE(plain, QStringLiteral(": last saved ") + QLocale().toString(midnight.date(), QLocale::ShortFormat));
        QVERIFY(statusText::dateAttributes(midnight, true, true, true)
                    .endsWith(QStringLiteral(" Read only Hidden System")));
        // A time other than midnight is shown as hh:mm:ss, and the middle flag alone adds Hidden.
        QVERIFY(statusText::dateAttributes(QDateTime(QDate(2026, 12, 13), QTime(22, 24, 48)), false, true, false)
                    .endsWith(QStringLiteral("22:24:48 Hidden")));
    }

    void fileInformation()
    {
        QLocale::setDefault(QLocale::c());
        // 300 x, a newline, 298 y and a newline make 600 bytes on disk and three lines, the last
        // one empty.
        const QByteArray text = QByteArray(300, 'x') + '\n' + QByteArray(298, 'y') + '\n';
        const QString path = writeFile(QStringLiteral("info.txt"), text);
        MainWindow w;
        w.statusFileInfo();
        // With no document there is no information to show.
        QVERIFY(w.statusText().isEmpty());
        QVERIFY(w.openFile(path));
        w.statusFileInfo();
        const QString info = w.statusText();
        QVERIFY2(info.startsWith(QStringLiteral("info.txt: last saved ")), qPrintable(info));
        // For the open document the line reads 3 lines and 1200 bytes, and UNIX for the \n
        // endings.
        QVERIFY2(info.endsWith(QStringLiteral( " - 3 lines - 1.2Kb (1200 bytes) - UNIX")), qPrintable(info));
        // The double-click on the status text shows the same.
        w.setStatusText(QString());
        QTest::mouseDClick(w.statusLabel(), Qt::LeftButton);
        QCOMPARE(w.statusText(), info);
        // Another file's information reads its size on disk.
        w.statusInfo(path);
        QVERIFY(w.statusText().startsWith(path + QStringLiteral(": last saved ")));
        QVERIFY(w.statusText().endsWith(QStringLiteral(" - 600 bytes")));
        // A file that is gone is reported and the text stays.
        QVERIFY(QFile::remove(path));
        // A removed file brings one box and leaves the earlier text in place.
        w.statusFileInfo();
        QVERIFY(w.statusText().endsWith(QStringLiteral(" - 600 bytes")));
        QCOMPARE(m_boxes.size(), 1);
    }

    void saveButtonMixedState()
    {
        const QString path = writeFile(QStringLiteral("mixed.txt"), "abc\n");
        MainWindow w;
        QVERIFY(w.openFile(path));
        // A freshly opened, unmodified file puts the save button in its mixed state while keeping
        // it enabled; an edit ends it.
        QVERIFY(w.toolbar()->saveMixed());
        QVERIFY(w.toolbar()->isButtonEnabled(QStringLiteral("save")));
        w.editor()->setSelText(QStringLiteral("x"));
        QVERIFY(!w.toolbar()->saveMixed());
        CurrentDocument::Modified = false;
    }

    void statusBarMenus()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList ran;
        w.setCommand(QStringLiteral("mnuGoTo"), [&ran] { ran << QStringLiteral("goto"); });
        // A left click on the line label opens no menu; a right click opens the search menu with
        // mnuGoTo as its default.
        QTest::mouseClick(w.lineLabel(), Qt::LeftButton);
        QVERIFY(!w.searchMenu()->isVisible() && !w.workspaceMenu()->isVisible());
        QTest::mouseClick(w.lineLabel(), Qt::RightButton);
        QTRY_VERIFY(w.searchMenu()->isVisible());
        QCOMPARE(w.searchMenu()->defaultAction(), w.commandAction(QStringLiteral("mnuGoTo")));
        w.searchMenu()->hide();
        QTest::mouseClick(w.statusLabel(), Qt::RightButton);
        QTRY_VERIFY(w.workspaceMenu()->isVisible());
        w.workspaceMenu()->hide();
        // A double-click on the line label runs mnuGoTo.
        QTest::mouseDClick(w.lineLabel(), Qt::LeftButton);
        QCOMPARE(ran, QStringList{QStringLiteral("goto")});
        w.close();
    }

    void imagesAtBothDensities()
    {
        for (const QString &key : MainToolbar::keys() + QStringList{QStringLiteral("play"), QStringLiteral("pause"),
                                                                    QStringLiteral("stop"), QStringLiteral("loop")}) {
            // Every toolbar key and the player's keys need an icon at 16 and 32 pixels.
            const QIcon icon = Icons::icon(key);
            QVERIFY2(!icon.isNull(), qPrintable(key));
            const QList<QSize> sizes = icon.availableSizes();
            QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), qPrintable(key));
            // Something is drawn.
            const QImage image = icon.pixmap(QSize(32, 32)).toImage();
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            // More than 40 pixels with any alpha at 32 by 32 shows something is drawn.
            QVERIFY2(opaque > 40, qPrintable(key));
        }
    }

    // ---- File menu -------------------------------------------------------------

    void fileMenuState()
    {
        const QString pc = writeFile(QStringLiteral("pc.txt"), "a\r\nb\r\n");
        MainWindow w;
        // These commands need a document with a path, so they are off before any file is opened;
        // open-with and file search are on without one.
        const QStringList pathOnly = {QStringLiteral("mnuFSO0"), QStringLiteral("mnuFSO1"), QStringLiteral("mnuFSO2"),
                                      QStringLiteral("mnuFSO3"), QStringLiteral("mnuFSO5"),
                                      QStringLiteral("mnuBackupNow")};
        const QStringList all = pathOnly + QStringList{QStringLiteral("mnuOpenWith"), QStringLiteral("mnuSearchFiles"),
                                                       QStringLiteral("mnuPlatformItem0"),
                                                       QStringLiteral("mnuPlatformItem1"),
                                                       QStringLiteral("mnuPlatformItem2")};
        for (const QString &name : all)
            w.setCommand(name, [] {});
        w.updateFileMenu();
        for (const QString &name : pathOnly)
            QVERIFY2(!w.commandAction(name)->isEnabled(), qPrintable(name));
        QVERIFY(w.commandAction(QStringLiteral("mnuOpenWith"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuSearchFiles"))->isEnabled());
        QVERIFY(w.openFile(pc));
        // Emitting aboutToShow updates the menu as opening it would.
        emit w.fileMenu()->aboutToShow();
        for (const QString &name : pathOnly)
            QVERIFY2(w.commandAction(name)->isEnabled(), qPrintable(name));
        // For this CRLF file platform item 0 is off and items 1 and 2 on.
        QVERIFY(!w.commandAction(QStringLiteral("mnuPlatformItem0"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuPlatformItem1"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuPlatformItem2"))->isEnabled());
    }

    void newInstanceStartsWithSlashI()
    {
        QString program;
        QStringList args;
        // startDetached is a replaceable static; it is put back right after use so later code
        // starts real processes.
        const auto saved = MainWindow::startDetached;
        MainWindow::startDetached = [&](const QString &p, const QStringList &a, const QString &) {
            program = p;
            args = a;
            return true;
        };
        MainWindow w;
        w.startNewInstance();
        MainWindow::startDetached = saved;
        // A new instance starts the running program with the single argument /i.
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        QCOMPARE(args, QStringList{QStringLiteral("/i")});
    }

    // ---- Drops and the hand-over ---------------------------------------------------

    void dropOpensTheFirstFile()
    {
        const QString first = writeFile(QStringLiteral("drop1.sco"), "i 1 0 1\n");
        const QString second = writeFile(QStringLiteral("drop2.sco"), "i 2 0 1\n");
        MainWindow w;
        w.show();
        // init turns on drops and listening for second starts.
        w.init();
        QVERIFY(w.acceptDrops());
        // Files dragged over the editor go on to the window.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QWidget *target = w.editor()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The editor's viewport accepts the drag, so the files reach the window.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Of two dropped files only the first is opened.
        QCOMPARE(CurrentDocument::CurrentFile, first);
        w.newFile(QString(), 0);
        w.dropFiles({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QCOMPARE(CurrentDocument::CurrentFile, first);
        // The .sco file opens as type 2.
        QCOMPARE(CurrentDocument::CurrentType, quint8(2));

        // A modified document asks first; Cancel ignores the drop.
        CurrentDocument::Modified = true;
        // A modified document asks first; Cancel ignores the drop and shows one box.
        m_answer = Platform::AnswerCancel;
        w.dropFiles({QUrl::fromLocalFile(second)});
        QCOMPARE(CurrentDocument::CurrentFile, first);
        QCOMPARE(m_boxes.size(), 1);
        CurrentDocument::Modified = false;
    }

    void secondStartHandsItsFileOver()
    {
        // The second process reads the same settings file through its environment and runs
        // offscreen.
        const QString settings = m_dir.filePath(QStringLiteral("handover.ini"));
        SettingsStore::setInstancePath(settings);
        const QString file = writeFile(QStringLiteral("handed.orc"), "instr 1\nendin\n");
        MainWindow w;
        w.show();
        w.init();
        QVERIFY(w.isListeningForSecondStarts());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KANTREL_SETTINGS"), settings);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(KANTREL_PROGRAM), {file});
        QVERIFY(second.waitForStarted(10000));
        // The second start hands its file to this window and exits with code 0; the .orc file
        // opens as type 1.
        QTRY_COMPARE_WITH_TIMEOUT(CurrentDocument::CurrentFile, file, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(CurrentDocument::CurrentType, quint8(1));
    }
};

QTEST_MAIN(tst_frame)
#include "tst_frame.moc"
