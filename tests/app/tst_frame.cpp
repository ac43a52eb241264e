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
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};
const QString kOptions = QStringLiteral("Options");
QString opt(const char *key) { return Settings::GetSetting(kOptions, QLatin1String(key)); }
} // namespace

class tst_frame : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_boxes;
    int m_answer = Platform::vbNo;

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
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        static int n = 0;
        SettingsStore::setInstancePath(m_dir.filePath(QStringLiteral("s%1.ini").arg(++n)));
        m_boxes.clear();
        m_answer = Platform::vbNo;
        Platform::setMsgBoxHandler([this](const QString &text, int, const QString &) {
            m_boxes << text;
            return m_answer;
        });
        Startup::SetCommandLineText(QStringLiteral("/i"));
        CurrentDocument::CurrentFile.clear();
        CurrentDocument::CurrentType = 0;
        CurrentDocument::CurrentPlatform = 0;
        CurrentDocument::Modified = false;
        CurrentDocument::Busy = false;
    }
    void cleanup() { Platform::setMsgBoxHandler({}); }

    // ---- Layout and restore ------------------------------------------------

    void defaultLayoutWithNoKeys()
    {
        frmEditor w;
        CoolBar *bar = w.CoolBar1();
        QCOMPARE(bar->bandCount(), 4);
        QCOMPARE(bar->visibleBandCount(), 4);
        QCOMPARE(bar->rowCount(), 4);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(bar->bandCaption(i).isEmpty());
        for (int i = 0; i < 4; ++i)
            QVERIFY(w.mnuShowToolbar(i)->isChecked());
        QVERIFY(w.mnuShowStatusbar()->isChecked());
        QVERIFY(w.mnuBrowse()->isChecked() && w.mnuRelated()->isChecked());
        QVERIFY(!w.mnuLabels(0)->isChecked() && !w.mnuLabels(2)->isChecked());
        QVERIFY(!w.mnuLoop()->isChecked());
        QVERIFY(w.Toolbar1()->button(QStringLiteral("new"))->autoRaise());
        QVERIFY(w.outlineHost() && w.relatedHost() && w.opcodeBandHost() && w.playerBandHost()
                && w.presetsBandHost());
        QVERIFY(w.outlineHost()->layout() && w.presetsBandHost()->layout());
    }

    void layoutKeptAcrossTwoLifetimes()
    {
        {
            frmEditor w;
            w.move(100, 80);
            w.resize(700, 500);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.mnuShowToolbar_Click(1);
            w.mnuShowStatusbar_Click();
            w.mnuLabels_Click(0);
            w.mnuLabels_Click(2);
            w.mnuRelated_Click();
            w.mnuLoop()->setChecked(true);
            w.CoolBar1()->setBandWidth(3, 250);
            w.CoolBar1()->setBandNewRow(4, false);
            w.setPanelWidth(180);
            QVERIFY(w.close());
        }
        QCOMPARE(opt("X"), QStringLiteral("1500"));
        QCOMPARE(opt("Y"), QStringLiteral("1200"));
        QCOMPARE(opt("Width"), QStringLiteral("10500"));
        QCOMPARE(opt("Height"), QStringLiteral("7500"));
        QCOMPARE(opt("Window"), QStringLiteral("0"));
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
        QCOMPARE(opt("Used"), QStringLiteral("2"));
        QVERIFY(!opt("Font").isEmpty());
        {
            frmEditor w;
            QCOMPARE(w.pos(), QPoint(100, 80));
            QCOMPARE(w.size(), QSize(700, 500));
            QVERIFY(!w.mnuShowToolbar(1)->isChecked());
            QVERIFY(!w.CoolBar1()->isBandVisible(2));
            QVERIFY(w.CoolBar1()->isBandVisible(1));
            QVERIFY(!w.mnuShowStatusbar()->isChecked());
            QVERIFY(w.picStatus()->isHidden());
            QVERIFY(w.mnuLabels(0)->isChecked());
            QVERIFY(w.Toolbar1()->labels());
            QCOMPARE(w.cc3Panel()->bandCaption(1), QStringLiteral("Code Outline"));
            QVERIFY(!w.mnuRelated()->isChecked());
            QVERIFY(!w.cc3Panel()->isBandVisible(2));
            QVERIFY(!w.Toolbar1()->isButtonPressed(QStringLiteral("related")));
            QVERIFY(w.mnuLoop()->isChecked());
            QCOMPARE(w.CoolBar1()->bandWidth(3), 250);
            QVERIFY(!w.CoolBar1()->bandNewRow(4));
            QVERIFY(w.CoolBar1()->bandNewRow(3));
            QCOMPARE(w.panelWidth(), 180);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_COMPARE(w.Splitter()->sizes().value(0), 180);
            QVERIFY(w.close());
        }
        QCOMPARE(opt("Used"), QStringLiteral("3"));
    }

    void cancelledCloseWritesNothing()
    {
        frmEditor w;
        w.show();
        CurrentDocument::Modified = true;
        m_answer = Platform::vbCancel;
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().startsWith(QStringLiteral("Save changes to Untitled")));
        QVERIFY(opt("Used").isEmpty());
        QVERIFY(opt("Band0").isEmpty());
        m_answer = Platform::vbNo;
        QVERIFY(w.close());
        QCOMPARE(opt("Used"), QStringLiteral("2"));
    }

    void placementOffEveryScreenComesBack()
    {
        Settings::SaveSetting(kOptions, QStringLiteral("X"), QStringLiteral("-900000"));
        Settings::SaveSetting(kOptions, QStringLiteral("Y"), QStringLiteral("-900000"));
        frmEditor w;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.intersects(QRect(w.pos(), w.size())));
    }

    void maximisedStateRestoredAndStored()
    {
        Settings::SaveSetting(kOptions, QStringLiteral("X"), QStringLiteral("1500"));
        Settings::SaveSetting(kOptions, QStringLiteral("Window"), QStringLiteral("2"));
        frmEditor w;
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        w.show();
        QVERIFY(w.close());
        QCOMPARE(opt("Window"), QStringLiteral("2"));
        // The normal placement of the earlier run stays.
        QCOMPARE(opt("X"), QStringLiteral("1500"));
    }

    void minimisedCloseKeepsThePlacement()
    {
        Settings::SaveSetting(kOptions, QStringLiteral("X"), QStringLiteral("1500"));
        frmEditor w;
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
        frmEditor w;
        w.show();
        for (int i = 0; i < 4; ++i)
            w.mnuShowToolbar_Click(i);
        QVERIFY(w.CoolBar1()->isHidden());
        w.mnuShowToolbar_Click(2);
        QVERIFY(!w.CoolBar1()->isHidden());
        w.mnuBrowse_Click();
        QVERIFY(!w.cc3Panel()->isHidden());
        w.mnuRelated_Click();
        QVERIFY(w.cc3Panel()->isHidden());
        w.mnuRelated_Click();
        QVERIFY(!w.cc3Panel()->isHidden());
        CurrentDocument::Modified = false;
        w.close();
    }

    void toggleRunsTheTreeCommands()
    {
        frmEditor w;
        QStringList ran;
        for (const char *name : {"BuildOutline", "ClearOutline", "RefreshRelated", "ClearRelated", "FillOpcodeCombo"})
            w.setCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
        w.mnuBrowse_Click();
        w.mnuBrowse_Click();
        w.mnuRelated_Click();
        w.mnuShowToolbar_Click(1);
        w.mnuShowToolbar_Click(1);
        QCOMPARE(ran, (QStringList{QStringLiteral("ClearOutline"), QStringLiteral("BuildOutline"),
                                   QStringLiteral("ClearRelated"), QStringLiteral("FillOpcodeCombo")}));
    }

    // ---- Commands by type ------------------------------------------------------

    void typeEnable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("enabled");
        QTest::addRow("other text disables all") << 0 << QString();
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
        frmEditor w;
        const QStringList commands = TypeEnable::Commands();
        QCOMPARE(commands.size(), 11);
        for (const QString &name : commands)
            w.setCommand(name, [] {});
        CurrentDocument::CurrentType = quint8(type);
        w.TypeEnable();
        for (const QString &name : commands)
            QVERIFY2(w.commandAction(name)->isEnabled() == on.contains(name), qPrintable(name));
        MainToolbar *tb = w.Toolbar1();
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("orchestra")), on.contains(QStringLiteral("mnuOrchestra")));
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("score")), on.contains(QStringLiteral("mnuScore")));
        QCOMPARE(tb->isButtonEnabled(QStringLiteral("slider")), on.contains(QStringLiteral("mnuInstrGUI")));
    }

    void designedStatesAndUnknownType()
    {
        frmEditor w;
        for (const QString &name : TypeEnable::Commands())
            w.setCommand(name, [] {});
        // Before any document: the three tools on, the rest off.
        QVERIFY(w.commandAction(QStringLiteral("mnuInstrEdit"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuInstrGUI"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuPMapping"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuHeader"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuNewMacro"))->isEnabled());
        CurrentDocument::CurrentType = 9;
        w.TypeEnable();
        QVERIFY(w.commandAction(QStringLiteral("mnuNewMacro"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuNewInclude"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuHeader"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuInstrEdit"))->isEnabled());
    }

    void commandsWithoutHandlerAreDisabled()
    {
        frmEditor w;
        QVERIFY(!w.commandAction(QStringLiteral("mnuAbout"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuRunCsound"))->isEnabled());
        QVERIFY(!w.Toolbar1()->isButtonEnabled(QStringLiteral("runcsound")));
        // The editor's own clipboard and undo work from the start.
        QVERIFY(w.commandAction(QStringLiteral("mnuUndo"))->isEnabled());
        QVERIFY(w.Toolbar1()->isButtonEnabled(QStringLiteral("copy")));
        w.setCommand(QStringLiteral("mnuRunCsound"), [] {});
        QVERIFY(w.commandAction(QStringLiteral("mnuRunCsound"))->isEnabled());
        QVERIFY(w.Toolbar1()->isButtonEnabled(QStringLiteral("runcsound")));
    }

    void openingEnablesByType()
    {
        const QString orc = writeFile(QStringLiteral("a.orc"), "instr 1\nendin\n");
        frmEditor w;
        for (const QString &name : TypeEnable::Commands())
            w.setCommand(name, [] {});
        QVERIFY(w.OpenFile(orc));
        QVERIFY(w.commandAction(QStringLiteral("mnuScore"))->isEnabled());
        QVERIFY(!w.commandAction(QStringLiteral("mnuOrchestra"))->isEnabled());
        w.NewFile(QString(), 0);
        QVERIFY(!w.commandAction(QStringLiteral("mnuScore"))->isEnabled());
    }

    // ---- History ----------------------------------------------------------------

    void navigationSteps()
    {
        Navigation nav;
        QStringList opened;
        nav.openFile = [&](const QString &p) { opened << p; };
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
        QVERIFY(nav.go(-2));
        QCOMPARE(opened, QStringList{QStringLiteral("A")});
        QVERIFY(nav.locked);
        QCOMPARE(nav.nextCount(), 2);
        QCOMPARE(nav.backCount(), 0);
        QCOMPARE(nav.nextItem()->filename, QStringLiteral("B"));
        QVERIFY(nav.backItem()->filename.isEmpty());
        QVERIFY(!nav.go(-1));
        nav.locked = false;
        auto d = std::make_shared<NavigationFile>();
        d->filename = QStringLiteral("D");
        nav.add(d);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("A"));
        QCOMPARE(nav.item(2)->filename, QStringLiteral("D"));
        // The same path in other letters is the same document.
        auto a = std::make_shared<NavigationFile>();
        a->filename = QStringLiteral("a");
        nav.add(a);
        QCOMPARE(nav.count(), 2);
        QCOMPARE(nav.item(1)->filename, QStringLiteral("D"));
        QCOMPARE(nav.position, 2);
    }

    void navigationLimitDropsOldest()
    {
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
        frmEditor w;
        MainToolbar *tb = w.Toolbar1();
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("back")));
        QVERIFY(w.OpenFile(a));
        w.TxtEdit()->setSel(3, 8);
        QVERIFY(w.OpenFile(b));
        w.TxtEdit()->setSel(2, 4);
        QVERIFY(w.OpenFile(c));
        QCOMPARE(w.History().count(), 3);
        QVERIFY(tb->isButtonEnabled(QStringLiteral("back")));
        QCOMPARE(tb->button(QStringLiteral("back"))->toolTip(), QStringLiteral("Back to hist_b.sco"));
        QCOMPARE(tb->dropDownMenu(QStringLiteral("back"))->actions().size(), 2);
        QCOMPARE(tb->dropDownMenu(QStringLiteral("back"))->actions().first()->text(), QStringLiteral("&hist_b.sco"));
        const QStringList recentBefore = RecentFiles::Entries();

        w.Toolbar1_ButtonClick(QStringLiteral("back"), false);
        w.Toolbar1_ButtonMenuClick(QStringLiteral("back"), 1);
        QCOMPARE(CurrentDocument::CurrentFile, a);
        QCOMPARE(w.TxtEdit()->selStart(), 3);
        QCOMPARE(w.TxtEdit()->selLength(), 5);
        QCOMPARE(RecentFiles::Entries(), recentBefore);
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("back")));
        QVERIFY(tb->button(QStringLiteral("back"))->toolTip().isEmpty());
        QCOMPARE(tb->button(QStringLiteral("next"))->toolTip(), QStringLiteral("Go to hist_b.sco"));
        QList<QAction *> next = tb->dropDownMenu(QStringLiteral("next"))->actions();
        QCOMPARE(next.size(), 2);
        QCOMPARE(next.at(0)->text(), QStringLiteral("&hist_b.sco"));
        QCOMPARE(next.at(1)->text(), QStringLiteral("&hist_c.txt"));

        // The second item of the next list goes two entries ahead.
        next.at(1)->trigger();
        QCOMPARE(CurrentDocument::CurrentFile, c);
        w.Toolbar1_ButtonMenuClick(QStringLiteral("back"), 1);
        QCOMPARE(CurrentDocument::CurrentFile, b);
        QCOMPARE(w.TxtEdit()->selStart(), 2);
        QCOMPARE(w.TxtEdit()->selLength(), 2);

        // Opening from the middle drops the entries ahead.
        QVERIFY(w.OpenFile(d));
        QCOMPARE(w.History().count(), 3);
        QCOMPARE(w.History().item(2)->filename, b);
        QCOMPARE(w.History().item(3)->filename, d);
        QVERIFY(!tb->isButtonEnabled(QStringLiteral("next")));
    }

    void cancelledStepKeepsTheLock()
    {
        const QString a = writeFile(QStringLiteral("lock_a.txt"), "a\n");
        const QString b = writeFile(QStringLiteral("lock_b.txt"), "b\n");
        frmEditor w;
        QVERIFY(w.OpenFile(a));
        QVERIFY(w.OpenFile(b));
        CurrentDocument::Modified = true;
        m_answer = Platform::vbCancel;
        QVERIFY(w.History().go(-1));
        QCOMPARE(CurrentDocument::CurrentFile, b);
        QVERIFY(w.historyLocked());
        QCOMPARE(w.History().position, 1);
        // The next completed open records nothing and clears the lock.
        m_answer = Platform::vbNo;
        QVERIFY(w.OpenFile(a));
        QVERIFY(!w.historyLocked());
        QCOMPARE(w.History().count(), 2);
    }

    // ---- Toolbar and keys ------------------------------------------------------

    void ctrlClickChoosesTheAlternative_data()
    {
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
        frmEditor w;
        w.show();
        QStringList ran;
        for (const QString &name : {plain, withCtrl})
            w.setCommand(name, [&ran, name] { ran << name; });
        CurrentDocument::CurrentType = 3;
        w.TypeEnable();
        QToolButton *button = w.Toolbar1()->button(key);
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(ran, (QStringList{plain, withCtrl}));
        QCOMPARE(w.Toolbar1()->shiftState(), 2);
        // A right-button release records nothing.
        QTest::mouseClick(button, Qt::RightButton);
        QCOMPARE(w.Toolbar1()->shiftState(), 2);
        w.close();
    }

    void panelButtonsFollowTheirToggles()
    {
        frmEditor w;
        w.show();
        QToolButton *browse = w.Toolbar1()->button(QStringLiteral("browse"));
        QVERIFY(browse->isChecked());
        QTest::mouseClick(browse, Qt::LeftButton);
        QVERIFY(!w.mnuBrowse()->isChecked());
        QVERIFY(!browse->isChecked());
        w.mnuBrowse()->trigger();
        QVERIFY(w.mnuBrowse()->isChecked());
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
        QTest::addRow("Ctrl+3 runs the third") << int(Qt::Key_3) << ctrl << 2 << QString() << true;
        QTest::addRow("Ctrl+0 runs the tenth") << int(Qt::Key_0) << ctrl << 9 << QString() << true;
        QTest::addRow("Alt+1 runs the eleventh") << int(Qt::Key_1) << alt << 10 << QString() << true;
        QTest::addRow("Alt+0 runs the twentieth") << int(Qt::Key_0) << alt << 19 << QString() << true;
        QTest::addRow("Ctrl+Shift+2 ignores Shift")
            << int(Qt::Key_2) << (ctrl | int(Qt::ShiftModifier)) << 1 << QString() << true;
        QTest::addRow("Ctrl+Alt+1 runs nothing") << int(Qt::Key_1) << (ctrl | alt) << -1 << QString() << false;
        QTest::addRow("keypad digit runs nothing") << int(Qt::Key_1) << (ctrl | kp) << -1 << QString() << false;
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
        frmEditor w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<int> presets;
        w.runPresetAt = [&presets](int index) { presets << index; };
        QStringList ran;
        for (const char *name : {"mnuFontSize0", "mnuFontSize1"})
            w.setCommand(QLatin1String(name), [&ran, name] { ran << QLatin1String(name); });
        // The key goes to a child; the window sees it first.
        QWidget *target = w.TxtEdit();
        KeySpy spy;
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
        frmEditor w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.TxtEdit()->setFocus();
        QTest::keyClick(w.TxtEdit(), Qt::Key_5, Qt::ControlModifier);
        QTest::keyClick(w.TxtEdit(), Qt::Key_5, Qt::AltModifier);
        QVERIFY(w.TxtEdit()->text().isEmpty());
        QTest::keyClick(w.TxtEdit(), Qt::Key_5);
        QCOMPARE(w.TxtEdit()->text(), QStringLiteral("5"));
        CurrentDocument::Modified = false;
        w.close();
    }

    // ---- Status line -----------------------------------------------------------

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("below a kilobyte") << qint64(1023) << "1023 bytes";
        QTest::addRow("one kilobyte") << qint64(1024) << "1Kb (1024 bytes)";
        QTest::addRow("one decimal") << qint64(1536) << "1.5Kb (1536 bytes)";
        QTest::addRow("tie to even") << qint64(2304) << "2.2Kb (2304 bytes)";
        QTest::addRow("just below a megabyte") << qint64(1048575) << "1024Kb (1048575 bytes)";
        QTest::addRow("one megabyte") << qint64(1048576) << "1Mb (1048576 bytes)";
        QTest::addRow("tie to even upward") << qint64(3456) << "3.4Kb (3456 bytes)";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(StatusText::SizeText(bytes), text);
    }

    void dateAndAttributes()
    {
        QLocale::setDefault(QLocale::c());
        const QDateTime midnight(QDate(2026, 12, 13), QTime(0, 0));
        const QString plain = StatusText::DateAttributes(midnight, false, false, false);
        // No time at exactly midnight.
        QCOMPARE(plain, QStringLiteral(": last saved ") + QLocale().toString(midnight.date(), QLocale::ShortFormat));
        QVERIFY(StatusText::DateAttributes(midnight, true, true, true)
                    .endsWith(QStringLiteral(" Read only Hidden System")));
        QVERIFY(StatusText::DateAttributes(QDateTime(QDate(2026, 12, 13), QTime(22, 24, 48)), false, true, false)
                    .endsWith(QStringLiteral("22:24:48 Hidden")));
    }

    void fileInformation()
    {
        QLocale::setDefault(QLocale::c());
        const QByteArray text = QByteArray(300, 'x') + '\n' + QByteArray(298, 'y') + '\n';
        const QString path = writeFile(QStringLiteral("info.txt"), text);
        frmEditor w;
        w.StatusFileInfo();
        QVERIFY(w.StatusText().isEmpty());
        QVERIFY(w.OpenFile(path));
        w.StatusFileInfo();
        const QString info = w.StatusText();
        QVERIFY2(info.startsWith(QStringLiteral("info.txt: last saved ")), qPrintable(info));
        QVERIFY2(info.endsWith(QStringLiteral( " - 3 lines - 1.2Kb (1200 bytes) - UNIX")), qPrintable(info));
        // The double-click on the status text shows the same.
        w.SetStatusText(QString());
        QTest::mouseDClick(w.lblStatus(), Qt::LeftButton);
        QCOMPARE(w.StatusText(), info);
        // Another file's information reads its size on disk.
        w.StatusInfo(path);
        QVERIFY(w.StatusText().startsWith(path + QStringLiteral(": last saved ")));
        QVERIFY(w.StatusText().endsWith(QStringLiteral(" - 600 bytes")));
        // A file that is gone is reported and the text stays.
        QVERIFY(QFile::remove(path));
        w.StatusFileInfo();
        QVERIFY(w.StatusText().endsWith(QStringLiteral(" - 600 bytes")));
        QCOMPARE(m_boxes.size(), 1);
    }

    void saveButtonMixedState()
    {
        const QString path = writeFile(QStringLiteral("mixed.txt"), "abc\n");
        frmEditor w;
        QVERIFY(w.OpenFile(path));
        QVERIFY(w.Toolbar1()->saveMixed());
        QVERIFY(w.Toolbar1()->isButtonEnabled(QStringLiteral("save")));
        w.TxtEdit()->setSelText(QStringLiteral("x"));
        QVERIFY(!w.Toolbar1()->saveMixed());
        CurrentDocument::Modified = false;
    }

    void statusBarMenus()
    {
        frmEditor w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList ran;
        w.setCommand(QStringLiteral("mnuGoTo"), [&ran] { ran << QStringLiteral("goto"); });
        QTest::mouseClick(w.lblLine(), Qt::LeftButton);
        QVERIFY(!w.mnuSearch()->isVisible() && !w.mnuToolbar()->isVisible());
        QTest::mouseClick(w.lblLine(), Qt::RightButton);
        QTRY_VERIFY(w.mnuSearch()->isVisible());
        QCOMPARE(w.mnuSearch()->defaultAction(), w.commandAction(QStringLiteral("mnuGoTo")));
        w.mnuSearch()->hide();
        QTest::mouseClick(w.lblStatus(), Qt::RightButton);
        QTRY_VERIFY(w.mnuToolbar()->isVisible());
        w.mnuToolbar()->hide();
        QTest::mouseDClick(w.lblLine(), Qt::LeftButton);
        QCOMPARE(ran, QStringList{QStringLiteral("goto")});
        w.close();
    }

    void imagesAtBothDensities()
    {
        for (const QString &key : MainToolbar::Keys() + QStringList{QStringLiteral("play"), QStringLiteral("pause"),
                                                                    QStringLiteral("stop"), QStringLiteral("loop")}) {
            const QIcon icon = Icons::Icon(key);
            QVERIFY2(!icon.isNull(), qPrintable(key));
            const QList<QSize> sizes = icon.availableSizes();
            QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), qPrintable(key));
            // Something is drawn.
            const QImage image = icon.pixmap(QSize(32, 32)).toImage();
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            QVERIFY2(opaque > 40, qPrintable(key));
        }
    }

    // ---- File menu -------------------------------------------------------------

    void fileMenuState()
    {
        const QString pc = writeFile(QStringLiteral("pc.txt"), "a\r\nb\r\n");
        frmEditor w;
        const QStringList pathOnly = {QStringLiteral("mnuFSO0"), QStringLiteral("mnuFSO1"), QStringLiteral("mnuFSO2"),
                                      QStringLiteral("mnuFSO3"), QStringLiteral("mnuFSO5"),
                                      QStringLiteral("mnuBackupNow")};
        const QStringList all = pathOnly + QStringList{QStringLiteral("mnuOpenWith"), QStringLiteral("mnuSearchFiles"),
                                                       QStringLiteral("mnuPlatformItem0"),
                                                       QStringLiteral("mnuPlatformItem1"),
                                                       QStringLiteral("mnuPlatformItem2")};
        for (const QString &name : all)
            w.setCommand(name, [] {});
        w.mnuFile_Click();
        for (const QString &name : pathOnly)
            QVERIFY2(!w.commandAction(name)->isEnabled(), qPrintable(name));
        QVERIFY(w.commandAction(QStringLiteral("mnuOpenWith"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuSearchFiles"))->isEnabled());
        QVERIFY(w.OpenFile(pc));
        emit w.mnuFile()->aboutToShow();
        for (const QString &name : pathOnly)
            QVERIFY2(w.commandAction(name)->isEnabled(), qPrintable(name));
        QVERIFY(!w.commandAction(QStringLiteral("mnuPlatformItem0"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuPlatformItem1"))->isEnabled());
        QVERIFY(w.commandAction(QStringLiteral("mnuPlatformItem2"))->isEnabled());
    }

    void newInstanceStartsWithSlashI()
    {
        QString program;
        QStringList args;
        const auto saved = frmEditor::startDetached;
        frmEditor::startDetached = [&](const QString &p, const QStringList &a, const QString &) {
            program = p;
            args = a;
            return true;
        };
        frmEditor w;
        w.mnuNewInstance_Click();
        frmEditor::startDetached = saved;
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        QCOMPARE(args, QStringList{QStringLiteral("/i")});
    }

    // ---- Drops and the hand-over ---------------------------------------------------

    void dropOpensTheFirstFile()
    {
        const QString first = writeFile(QStringLiteral("drop1.sco"), "i 1 0 1\n");
        const QString second = writeFile(QStringLiteral("drop2.sco"), "i 2 0 1\n");
        frmEditor w;
        w.show();
        w.Init();
        QVERIFY(w.acceptDrops());
        // Files dragged over the editor go on to the window.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QWidget *target = w.TxtEdit()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCOMPARE(CurrentDocument::CurrentFile, first);
        w.NewFile(QString(), 0);
        w.DropFiles({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QCOMPARE(CurrentDocument::CurrentFile, first);
        QCOMPARE(CurrentDocument::CurrentType, quint8(2));

        // A modified document asks first; Cancel ignores the drop.
        CurrentDocument::Modified = true;
        m_answer = Platform::vbCancel;
        w.DropFiles({QUrl::fromLocalFile(second)});
        QCOMPARE(CurrentDocument::CurrentFile, first);
        QCOMPARE(m_boxes.size(), 1);
        CurrentDocument::Modified = false;
    }

    void secondStartHandsItsFileOver()
    {
        const QString settings = m_dir.filePath(QStringLiteral("handover.ini"));
        SettingsStore::setInstancePath(settings);
        const QString file = writeFile(QStringLiteral("handed.orc"), "instr 1\nendin\n");
        frmEditor w;
        w.show();
        w.Init();
        QVERIFY(w.isListeningForSecondStarts());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KANTREL_SETTINGS"), settings);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(KANTREL_PROGRAM), {file});
        QVERIFY(second.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(CurrentDocument::CurrentFile, file, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(CurrentDocument::CurrentType, quint8(1));
    }
};

QTEST_MAIN(tst_frame)
#include "tst_frame.moc"
