// The main window's frame: its view toggles, its own keys (presets by digit,
// the font size by the keypad), the File menu's state, a new instance,
// dropped files and the hand-over from a second start.
#include "app/commands/commandregistry.h"
#include "app/mainwindow/coolbar.h"
#include "app/mainwindow/sidepanel.h"
#include "core/system/desktop.h"
#include "editor/editorcontrol.h"
#include "keysupport.h"
#include "mainwindowfixture.h"
#include "testsettings.h"

#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTimer>
#include <QtTest>

// Each test builds its own MainWindow on the stack; MainWindowFixture supplies writeFile, m_boxes
// and m_dir, which the three slots below set up once, reset before each test and tear down after
// it.
class tst_mainwindow : public QObject, protected MainWindowFixture
{
    Q_OBJECT
private Q_SLOTS:
    // If the fixture cannot be set up, the QVERIFY fails initTestCase, and QtTest then skips every
    // test in the class.
    void initTestCase() { QVERIFY(setUpFixture()); }
    // init and cleanup run around every test function, and around each data row of a data-driven
    // test, so no row sees another row's files or answers.
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    // The cool bar hides only when all four bands are off, and turning any one of them back on
    // shows it again. The next test shows that the outline and related files both start on. So
    // hiding the outline leaves the side panel up, hiding related files as well hides it, and
    // showing related files again brings it back.
    void hidingEveryBandHidesItsBar()
    {
        MainWindow w;
        w.show();
        for (MainWindow::Bar bar : {MainWindow::Bar::Toolbar, MainWindow::Bar::Opcodes, MainWindow::Bar::Player,
                                    MainWindow::Bar::Presets})
            w.toggleToolbar(bar);
        QVERIFY(w.coolBar()->isHidden());
        w.toggleToolbar(MainWindow::Bar::Player);
        QVERIFY(!w.coolBar()->isHidden());
        w.toggleOutline();
        QVERIFY(!w.sidePanel()->isHidden());
        w.toggleRelatedFiles();
        QVERIFY(w.sidePanel()->isHidden());
        w.toggleRelatedFiles();
        QVERIFY(!w.sidePanel()->isHidden());
        // The modified flag is cleared so that close() meets no unsaved document.
        w.document()->setModified(false);
        w.close();
    }

    void togglesTellTheirParts()
    {
        MainWindow w;
        QStringList told;
        // The bool is formatted as a number, so the expected strings read 0 for off and 1 for on.
        connect(&w, &MainWindow::outlineShown, this, [&](bool on) { told << QStringLiteral("outline %1").arg(on); });
        connect(&w, &MainWindow::relatedFilesShown, this,
                [&](bool on) { told << QStringLiteral("related %1").arg(on); });
        // This signal carries no state. The two Opcodes toggles below add one entry, so it fires
        // for only one of the two directions.
        connect(&w, &MainWindow::opcodeBarShown, this, [&] { told << QStringLiteral("opcodes"); });
        w.toggleOutline();
        w.toggleOutline();
        w.toggleRelatedFiles();
        w.toggleToolbar(MainWindow::Bar::Opcodes);
        w.toggleToolbar(MainWindow::Bar::Opcodes);
        // The order is checked as well as the content. Outline off then on shows that it starts
        // shown, and the single related-files toggle reports off.
        QCOMPARE(told, (QStringList{QStringLiteral("outline 0"), QStringLiteral("outline 1"),
                                    QStringLiteral("related 0"), QStringLiteral("opcodes")}));
    }

    // ---- Keys -----------------------------------------------------------------

    // The digit is the key's place: the desktop's key events carry the
    // keyboard's code of the key (code; 0: a key made by the program), and
    // with Shift, or on another layout, the key types another character.
    void presetKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("preset"); // 0-based index run, -1 none
        // The keypad flag is kept apart from the digits: with it, a digit runs no preset.
        const int ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier), kp = int(Qt::KeypadModifier);
        const int shift = int(Qt::ShiftModifier);
        // Ctrl with digits 1..9 gives indexes 0..8 and Ctrl+0 gives 9. Alt adds 10, so Alt+1 is 10
        // and Alt+0 is 19.
        QTest::addRow("Ctrl+3 runs the third") << int(Qt::Key_3) << ctrl << 0 << 2;
        QTest::addRow("Ctrl+0 runs the tenth") << int(Qt::Key_0) << ctrl << 0 << 9;
        QTest::addRow("Alt+1 runs the eleventh") << int(Qt::Key_1) << alt << 0 << 10;
        QTest::addRow("Alt+0 runs the twentieth") << int(Qt::Key_0) << alt << 0 << 19;
        // Shift changes nothing when added to Ctrl, while Ctrl and Alt together cancel each other.
        QTest::addRow("Ctrl+Shift+2 ignores Shift") << int(Qt::Key_2) << (ctrl | shift) << 0 << 1;
        QTest::addRow("Ctrl+Alt+1 runs nothing") << int(Qt::Key_1) << (ctrl | alt) << 0 << -1;
        QTest::addRow("keypad digit runs nothing") << int(Qt::Key_1) << (ctrl | kp) << 0 << -1;
        // From here on the rows carry a nonzero code, and the code decides, not the key. For
        // example, Key_At with Ctrl+Shift and code 11 runs index 1, just as Ctrl+2 does. The
        // French row runs index 1 from a letter key with the same code.
        QTest::addRow("desktop's Ctrl+3") << int(Qt::Key_3) << ctrl << 12 << 2;
        QTest::addRow("desktop's Ctrl+Shift+2, typing @") << int(Qt::Key_At) << (ctrl | shift) << 11 << 1;
        QTest::addRow("desktop's Alt+Shift+1, typing !") << int(Qt::Key_Exclam) << (alt | shift) << 10 << 10;
        QTest::addRow("desktop's Ctrl+Shift+0, typing )") << int(Qt::Key_ParenRight) << (ctrl | shift) << 19 << 9;
        QTest::addRow("French keyboard's Ctrl with the 2 key") << int(Qt::Key_Eacute) << ctrl << 11 << 1;
        QTest::addRow("desktop's Ctrl+Alt+1 runs nothing") << int(Qt::Key_1) << (ctrl | alt) << 10 << -1;
        QTest::addRow("desktop's Ctrl+A runs nothing") << int(Qt::Key_A) << ctrl << 38 << -1;
        QTest::addRow("desktop's keypad digit runs nothing") << int(Qt::Key_1) << (ctrl | kp) << 87 << -1;
    }
    void presetKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QFETCH(int, preset);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QList<int> presets;
        // The window's public runPresetAt hook is replaced, so a press records the index it would
        // run instead of running anything.
        w.runPresetAt = [&presets](int index) { presets << index; };
        w.editor()->setFocus();
        KeySupport::press(w.editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), quint32(code));
        // A press runs at most one preset: the list must be empty for -1, or hold exactly the
        // expected index.
        QCOMPARE(presets, preset < 0 ? QList<int>{} : QList<int>{preset});
        // Nothing is typed either way.
        QVERIFY(w.editor()->text().isEmpty());
        // The unmodified document shows that the key was consumed before the editor could act on
        // it.
        QVERIFY(!w.document()->isModified());
    }

    // runPresetAt is left as the window has it, and Ctrl+5 and Alt+5 still type nothing, while a
    // bare 5 reaches the editor as text.
    void digitWithoutPresetIsSwallowed()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_5, Qt::ControlModifier);
        QTest::keyClick(w.editor(), Qt::Key_5, Qt::AltModifier);
        QVERIFY(w.editor()->text().isEmpty());
        QTest::keyClick(w.editor(), Qt::Key_5);
        QCOMPARE(w.editor()->text(), QStringLiteral("5"));
        w.document()->setModified(false);
    }

    void fontSizeKeysStepOnce_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("steps");
        // Only Ctrl with the keypad flag steps the size. Shift is ignored, Alt cancels the step,
        // and the main keyboard's plus lacks the keypad flag.
        const int ctrlKeypad = int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::addRow("larger in the editor") << "editor" << int(Qt::Key_Plus) << ctrlKeypad << 1;
        QTest::addRow("smaller in the editor") << "editor" << int(Qt::Key_Minus) << ctrlKeypad << -1;
        QTest::addRow("larger in the outline") << "outline" << int(Qt::Key_Plus) << ctrlKeypad << 1;
        QTest::addRow("smaller in the opcode box") << "opcodes" << int(Qt::Key_Minus) << ctrlKeypad << -1;
        QTest::addRow("with Shift held") << "editor" << int(Qt::Key_Plus) << (ctrlKeypad | int(Qt::ShiftModifier))
                                         << 1;
        QTest::addRow("Ctrl+Alt does nothing") << "editor" << int(Qt::Key_Plus) << (ctrlKeypad | int(Qt::AltModifier))
                                               << 0;
        QTest::addRow("the main keyboard's plus does nothing")
            << "editor" << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    }
    void fontSizeKeysStepOnce()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, steps);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        // One step, as the View menu's item takes it.
        const double before = ed->defaultFontSize();
        QMenu *view = WindowSupport::openMenu(w, QStringLiteral("&View"));
        QVERIFY(view);
        QVERIFY(WindowSupport::choose(view, QStringLiteral("&Increase font size\tCtrl+NumPad +")));
        // The menu item has already changed the size once, so start is before plus one step. Each
        // key press must then move it by exactly that step.
        const double step = ed->defaultFontSize() - before;
        QVERIFY(step > 0);
        const double start = ed->defaultFontSize();

        // The editor is the default target. The outline and opcode parts are found as the first
        // tree or combo box inside their hosts.
        QWidget *target = ed;
        if (focus == QLatin1String("outline"))
            target = w.outlineHost()->findChild<QTreeWidget *>();
        else if (focus == QLatin1String("opcodes"))
            target = w.opcodeBandHost()->findChild<QComboBox *>();
        QVERIFY(target);
        target->setFocus();
        // A widget with a focus proxy hands focus on, so the proxy is what must end up focused.
        // QTRY waits because the change of focus may arrive through events.
        QTRY_COMPARE(QApplication::focusWidget(), target->focusProxy() ? target->focusProxy() : target);
        // The key goes to whatever holds focus, so the window's handling is exercised from each
        // part and not only from the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Worked example: with steps -1, the expected size is start minus step, which is the size
        // before the menu item was chosen.
        QCOMPARE(ed->defaultFontSize(), start + steps * step);
        // The editor's own zoom stays untouched, and nothing is typed.
        QCOMPARE(ed->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
        QVERIFY(ed->text().isEmpty());
    }

    void ctrlAndAltKeysTypeNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // text is the character the event carries. The window must swallow these combinations even
        // when the event brings printable text.
        QTest::addColumn<QString>("text");
        const int ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier), shift = int(Qt::ShiftModifier);
        QTest::addRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << "=";
        QTest::addRow("Ctrl+;") << int(Qt::Key_Semicolon) << ctrl << ";";
        QTest::addRow("Ctrl+.") << int(Qt::Key_Period) << ctrl << ".";
        QTest::addRow("Ctrl+Shift+=") << int(Qt::Key_Plus) << (ctrl | shift) << "+";
        QTest::addRow("Ctrl+Alt+1") << int(Qt::Key_1) << (ctrl | alt) << "1";
        QTest::addRow("Alt+q") << int(Qt::Key_Q) << alt << "q";
        QTest::addRow("Alt+Shift+=") << int(Qt::Key_Plus) << (alt | shift) << "+";
        // The editor's own line and case keys are no commands here.
        QTest::addRow("Ctrl+D") << int(Qt::Key_D) << ctrl << "";
        QTest::addRow("Ctrl+L") << int(Qt::Key_L) << ctrl << "";
        QTest::addRow("Ctrl+T") << int(Qt::Key_T) << ctrl << "";
        QTest::addRow("Ctrl+U") << int(Qt::Key_U) << ctrl << "";
        QTest::addRow("Ctrl+Shift+U") << int(Qt::Key_U) << (ctrl | shift) << "";
        QTest::addRow("Ctrl+Shift+L") << int(Qt::Key_L) << (ctrl | shift) << "";
    }
    void ctrlAndAltKeysTypeNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        // The text and a selection give keys that act on lines, case or the selection something to
        // change visibly. The text is then checked to be unchanged.
        ed->setText(QStringLiteral("ab\ncd"));
        ed->setSelection(1, 1);
        // The flag is cleared after setText, so the later check sees only what the key did.
        w.document()->setModified(false);
        ed->setFocus();
        // Ctrl+D is Instrument Properties: its dialog is closed at once.
        QTimer::singleShot(0, &w, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        // sendKeyEvent is used instead of keyClick so that the event carries the given text, as a
        // keyboard layout would produce.
        QTest::sendKeyEvent(QTest::Click, ed, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(ed->text(), QStringLiteral("ab\ncd"));
        QVERIFY(!w.document()->isModified());
        // The editor's own moves still work with Ctrl, and plain keys type.
        QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
        // "ab\ncd" holds five characters, so Ctrl+End puts the selection start at 5.
        QCOMPARE(ed->selection().start, 5);
        QTest::keyClick(ed, Qt::Key_Equal);
        QCOMPARE(ed->text(), QStringLiteral("ab\ncd="));
        w.document()->setModified(false);
    }

    // ---- File menu -------------------------------------------------------------

    void fileMenuState()
    {
        // The file's \r\n line ends give it the PC convention, which is why Export PC must be off
        // once it is open.
        const QString pc = writeFile(QStringLiteral("pc.txt"), "a\r\nb\r\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        using enum CommandId;
        const QList<CommandId> pathOnly = {MoveFile, CopyFile, RenameFile, DeleteFile, FileProperties, Backup};
        const QList<CommandId> exports = {ExportPc, ExportUnix, ExportMac};
        // The features behind these items are not built yet: stand-ins let
        // the menu's rule show.
        for (CommandId id : pathOnly + exports + QList<CommandId>{OpenWith, FindFiles})
            w.commands()->setHandler(id, [] {});
        // Each state is read while the File menu is open, as the user meets it. The menu is then
        // closed, so the next read opens it afresh; a missing menu counts as disabled.
        const auto enabled = [&w](CommandId id) {
            QMenu *file = WindowSupport::openMenu(w, QStringLiteral("&File"));
            const bool on = file && w.action(id)->isEnabled();
            WindowSupport::closeMenus();
            return on;
        };
        for (CommandId id : pathOnly)
            QVERIFY2(!enabled(id), qPrintable(w.action(id)->text()));
        // Open with and Find files need no document path, unlike the items in pathOnly.
        QVERIFY(enabled(OpenWith));
        QVERIFY(enabled(FindFiles));
        QVERIFY(w.openFile(pc));
        for (CommandId id : pathOnly)
            QVERIFY2(enabled(id), qPrintable(w.action(id)->text()));
        QVERIFY(!enabled(ExportPc));
        QVERIFY(enabled(ExportUnix));
        QVERIFY(enabled(ExportMac));
        // A new document keeps the convention, and has no file.
        w.newFile(QString(), DocTypes::TypeText);
        QVERIFY(!enabled(ExportPc));
        QVERIFY(!enabled(Backup));
    }

    void newInstanceStartsWithSlashI()
    {
        QString program;
        QStringList args;
        // The real startDetached is saved so that it can be put back.
        const auto saved = Platform::desktopServices().startDetached;
        Platform::desktopServices().startDetached = [&](const QString &p, const QStringList &a, const QString &) {
            program = p;
            args = a;
            return true;
        };
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QMenu *file = WindowSupport::openMenu(w, QStringLiteral("&File"));
        QVERIFY(file);
        QVERIFY(WindowSupport::choose(file, QStringLiteral("New &instance")));
        // It is restored before the comparisons, so a failing QCOMPARE does not leave the recorder
        // installed for later tests.
        Platform::desktopServices().startDetached = saved;
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        // Exactly one argument is passed, "/i", and the program is this test's own executable.
        QCOMPARE(args, QStringList{QStringLiteral("/i")});
    }

    // ---- Drops and the hand-over ---------------------------------------------------

    void dropOpensTheFirstFile()
    {
        const QString first = writeFile(QStringLiteral("drop1.sco"), "i 1 0 1\n");
        const QString second = writeFile(QStringLiteral("drop2.sco"), "i 2 0 1\n");
        MainWindow w;
        w.show();
        // The window starts with the same argument the New instance item passes.
        w.init(QStringLiteral("/i"));
        QVERIFY(w.acceptDrops());
        // Both files are dropped, but only the first is opened; the second is ignored.
        w.dropFiles({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QCOMPARE(w.document()->path(), first);
        QCOMPARE(w.document()->type(), DocTypes::TypeScore);

        // A modified document asks first; Cancel ignores the drop.
        w.document()->setModified(true);
        // Cancel keeps the first document open, and a count of 1 shows that exactly one question
        // was asked.
        m_boxes.answer = Platform::MessageAnswer::Cancel;
        w.dropFiles({QUrl::fromLocalFile(second)});
        QCOMPARE(w.document()->path(), first);
        QCOMPARE(m_boxes.count(), 1);
        w.document()->setModified(false);
    }

    // Files dragged over the editor go on to the window, which opens the
    // first. A drop to open a file leaves it with its source: it is a Copy
    // (or a Link) whatever the source proposes, also when the open asks its
    // question first; a source that would only move it is refused.
    void dropLeavesTheFileWithItsSource_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("told"); // Qt::IgnoreAction: refused
        const int copy = Qt::CopyAction, move = Qt::MoveAction, link = Qt::LinkAction;
        QTest::addRow("copy proposed") << copy << copy << false << copy;
        // With Move proposed, the answer falls back to Copy whenever Copy is offered. The next row
        // shows Link when only Move and Link are offered.
        QTest::addRow("move proposed, copy offered") << (copy | move | link) << move << false << copy;
        QTest::addRow("move proposed, save question") << (copy | move | link) << move << true << copy;
        QTest::addRow("move proposed, link offered") << (move | link) << move << false << link;
        QTest::addRow("move alone") << move << move << false << int(Qt::IgnoreAction);
    }
    void dropLeavesTheFileWithItsSource()
    {
        QFETCH(int, offered);
        QFETCH(int, proposed);
        QFETCH(bool, modified);
        QFETCH(int, told);
        const QString first = writeFile(QStringLiteral("drop1.sco"), "i 1 0 1\n");
        const QString second = writeFile(QStringLiteral("drop2.sco"), "i 2 0 1\n");
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        // The start's own messages come first.
        QTest::qWait(50);
        const qsizetype before = m_boxes.count();
        w.document()->setModified(modified);
        m_boxes.answer = Platform::MessageAnswer::No;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        const auto actions = Qt::DropActions(offered);
        // Shift is how a user proposes a Move.
        const Qt::KeyboardModifiers keys = proposed == Qt::MoveAction ? Qt::ShiftModifier : Qt::NoModifier;
        // The editor's viewport is the widget that receives the drag events, so the test covers
        // the editor passing files on to the window.
        QWidget *target = w.editor()->viewport();
        const auto answered = [&](QDropEvent &e) {
            QCoreApplication::sendEvent(target, &e);
            // An event that is not accepted counts as IgnoreAction, whatever dropAction it holds.
            return e.isAccepted() ? int(e.dropAction()) : int(Qt::IgnoreAction);
        };

        // Enter, move and drop must each give the source the same answer.
        QDragEnterEvent enter(QPoint(5, 5), actions, &mime, Qt::LeftButton, keys);
        QCOMPARE(int(enter.proposedAction()), proposed);
        QCOMPARE(answered(enter), told);
        QDragMoveEvent move(QPoint(6, 6), actions, &mime, Qt::LeftButton, keys);
        QCOMPARE(int(move.proposedAction()), proposed);
        QCOMPARE(answered(move), told);
        QDropEvent drop(QPointF(6, 6), actions, &mime, Qt::LeftButton, keys);
        QCOMPARE(int(drop.proposedAction()), proposed);
        QCOMPARE(answered(drop), told);
        // The source has its answer before any question is asked.
        QCOMPARE(m_boxes.count(), before);

        // For a refused drop, the wait gives any delayed open a chance to happen before the check
        // that nothing opened.
        if (told == int(Qt::IgnoreAction)) {
            QTest::qWait(50);
            QVERIFY(w.document()->path().isEmpty());
            return;
        }
        QTRY_COMPARE(w.document()->path(), first);
        // The modified row adds the one save question, answered No.
        QCOMPARE(m_boxes.count(), before + (modified ? 1 : 0));
    }

    void secondStartHandsItsFileOver()
    {
        // Fresh settings in the fixture's folder are handed to the second process through the
        // environment, so both processes read the same settings.
        const QString settings = TestSettings::useFresh(m_dir.path());
        const QString file = writeFile(QStringLiteral("handed.orc"), "instr 1\nendin\n");
        MainWindow w;
        w.show();
        w.init(QStringLiteral("/i"));
        QVERIFY(w.isListeningForSecondStarts());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KANTREL_SETTINGS"), settings);
        // The offscreen platform lets the second process run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(KANTREL_PROGRAM), {file});
        QVERIFY(second.waitForStarted(10000));
        // The long timeouts cover the second process starting, handing its file over and exiting.
        // It must exit with code 0, and the file must open as an orchestra.
        QTRY_COMPARE_WITH_TIMEOUT(w.document()->path(), file, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(w.document()->type(), DocTypes::TypeOrchestra);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in order.
QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
