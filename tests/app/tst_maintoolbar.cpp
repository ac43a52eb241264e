// The main toolbar: the command each button runs (five choose another with
// Ctrl held), the panel buttons following their views, the save button's
// mixed state, the editing buttons following the editor at every moment and
// the extension button listing the buttons a narrow window cannot show.
#include "app/edit/finddialog.h"
#include "app/commands/commandregistry.h"
#include "app/mainwindow/maintoolbar.h"
#include "editor/editorcontrol.h"
#include "mainwindowfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

// Each test builds a MainWindow through the fixture and works its MainToolbar through button keys
// such as "comment" or "find". click() looks a button up by key and presses it with the left
// button, with or without modifiers. The checks run both ways: a button must change its command's
// action, and a menu item or key must change the button. initTestCase sets the fixture up once,
// init resets it before every test, and cleanup removes the message-box handler.
class tst_maintoolbar : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    static void click(MainWindow &w, const char *key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Buttons are looked up by the toolbar's key rather than by caption, so the text shown on
        // a button does not affect the lookup.
        QTest::mouseClick(w.toolbar()->button(QLatin1String(key)), Qt::LeftButton, modifiers);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup()
    {
        MessageBoxes::uninstall();
    }

    void ctrlChoosesTheAlternative()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        EditorControl *ed = w.editor();
        ed->setText(QStringLiteral("a\nb"));
        // The range 0 to 3 covers both lines of "a\nb".
        ed->setSelection(0, 3);
        click(w, "comment");
        QCOMPARE(ed->text(), QStringLiteral(";a\n;b"));
        ed->setSelection(0, ed->textLength());
        click(w, "comment", Qt::ControlModifier);
        QCOMPARE(ed->text(), QStringLiteral("a\nb"));
        // The toolbar records the modifiers of the last left-button release, here the Ctrl click
        // on comment.
        QCOMPARE(w.toolbar()->releaseModifiers(), Qt::ControlModifier);
        // A right-button release records nothing.
        QTest::mouseClick(w.toolbar()->button(QStringLiteral("comment")), Qt::RightButton);
        QCOMPARE(w.toolbar()->releaseModifiers(), Qt::ControlModifier);

        const double size = ed->defaultFontSize();
        click(w, "fontsize");
        QVERIFY(ed->defaultFontSize() > size);
        click(w, "fontsize", Qt::ControlModifier);
        // Ctrl on the font-size button undoes exactly the step of the plain click, so the size
        // returns to its starting value.
        QCOMPARE(ed->defaultFontSize(), size);

        // Ctrl on find opens the dialog in replace mode; a plain click then turns that same dialog
        // back to find mode.
        click(w, "find", Qt::ControlModifier);
        FindDialog *find = w.findChild<FindDialog *>();
        QVERIFY(find && find->isVisible());
        QVERIFY(find->isReplaceMode());
        click(w, "find");
        QVERIFY(!find->isReplaceMode());
        find->close();
    }

    // With labels on in a 900-pixel window some buttons do not fit: the
    // extension button lists them, in order, and an item runs its button.
    void extensionListsTheHiddenButtons()
    {
        MainWindow w;
        // 900 pixels wide, with labels switched on below, makes the labelled buttons too wide for
        // the bar.
        w.resize(900, 600);
        QVERIFY(WindowSupport::showWindow(w));
        w.toggleLabels(MainWindow::Labels::Toolbar);
        MainToolbar *bar = w.toolbar();
        auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        QStringList hidden;
        // Hidden buttons are collected in keys() order, which the extension menu must follow
        // exactly.
        for (const QString &key : MainToolbar::keys())
            if (bar->button(key)->isHidden())
                hidden << bar->button(key)->text();
        QVERIFY(!hidden.isEmpty());
        QVERIFY(hidden.contains(QStringLiteral("Related")));

        // A press, not a full click, is what opens the extension menu here.
        QTest::mousePress(extension, Qt::LeftButton);
        QMenu *menu = bar->extensionMenu();
        QTRY_VERIFY(menu->isVisible());
        QStringList listed;
        for (QAction *a : menu->actions())
            listed << a->text();
        QCOMPARE(listed, hidden);
        QAction *related = menu->actions().at(listed.indexOf(QStringLiteral("Related")));
        // The Related item is checkable and mirrors the action's state; triggering it must toggle
        // both the action and the button.
        QVERIFY(related->isCheckable());
        const bool shown = related->isChecked();
        QCOMPARE(shown, w.action(CommandId::RelatedFiles)->isChecked());
        menu->close();
        related->trigger();
        QCOMPARE(w.action(CommandId::RelatedFiles)->isChecked(), !shown);
        QCOMPARE(bar->isButtonPressed(QStringLiteral("related")), !shown);
    }

    void buttonsRunTheirCommands_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<CommandId>("plain");
        QTest::addColumn<CommandId>("withCtrl");
        using enum CommandId;
        // Where a row's two ids are equal, Ctrl has no alternative; five rows differ.
        const struct { const char *key; CommandId plain, withCtrl; } rows[] = {
            {"new", New, New},
            {"open", Open, Open},
            {"save", Save, Save},
            {"cut", Cut, Cut},
            {"copy", Copy, Copy},
            {"paste", Paste, Paste},
            {"comment", Comment, Uncomment},
            {"find", Find, Replace},
            {"undo", Undo, Undo},
            {"redo", Redo, Redo},
            {"orchestra", Orchestra, Orchestra},
            {"score", Score, Score},
            {"fontsize", IncreaseFontSize, DecreaseFontSize},
            {"browse", CodeOutline, CodeOutline},
            {"related", RelatedFiles, RelatedFiles},
            {"runcsound", RunCsound, RunCsound},
            {"code", CodeRepository, AddToCodeRepository},
            {"slider", InstrumentGui, InstrumentProperties},
            {"cshelp", CsoundHelp, CsoundHelp},
        };
        for (const auto &r : rows)
            QTest::addRow("%s", r.key) << QString::fromLatin1(r.key) << r.plain << r.withCtrl;
    }
    // Every button but back and next runs a command, plain and with Ctrl.
    void buttonsRunTheirCommands()
    {
        QFETCH(QString, key);
        QFETCH(CommandId, plain);
        QFETCH(CommandId, withCtrl);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        std::optional<CommandId> ran;
        for (CommandId id : {plain, withCtrl}) {
            // Each command is allowed, its rule cleared and a handler that records its id
            // installed, so a click runs it whatever the window's state.
            w.commands()->setAllowed(id, true);
            w.commands()->setRule(id, {});
            w.commands()->setHandler(id, [&ran, id] { ran = id; });
        }
        click(w, qPrintable(key));
        QCOMPARE(ran, std::optional(plain));
        // ran is cleared between clicks so the Ctrl click is judged on its own.
        ran.reset();
        click(w, qPrintable(key), Qt::ControlModifier);
        QCOMPARE(ran, std::optional(withCtrl));
    }

    void panelButtonsFollowTheirViews()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QToolButton *browse = w.toolbar()->button(QStringLiteral("browse"));
        // The code outline is shown at start, so browse begins checked.
        QVERIFY(browse->isChecked());
        QTest::mouseClick(browse, Qt::LeftButton);
        QVERIFY(!w.action(CommandId::CodeOutline)->isChecked());
        QVERIFY(!browse->isChecked());
        QMenu *view = WindowSupport::openMenu(w, QStringLiteral("&View"));
        QVERIFY(view);
        QVERIFY(WindowSupport::choose(view, QStringLiteral("&Code Outline")));
        QVERIFY(w.action(CommandId::CodeOutline)->isChecked());
        QVERIFY(browse->isChecked());
        // After Ctrl+F9, Related Files is off, and the button agrees with the action.
        QTest::keyClick(w.editor(), Qt::Key_F9, Qt::ControlModifier);
        QVERIFY(!w.toolbar()->button(QStringLiteral("related"))->isChecked());
        QVERIFY(!w.action(CommandId::RelatedFiles)->isChecked());
    }

    void saveButtonMixedState()
    {
        const QString path = writeFile(QStringLiteral("mixed.txt"), "abc\n");
        MainWindow w;
        QVERIFY(w.openFile(path));
        // A freshly opened file puts save in its mixed state while it stays enabled; the first
        // edit clears that state.
        QVERIFY(w.toolbar()->saveMixed());
        QVERIFY(w.toolbar()->isButtonEnabled(QStringLiteral("save")));
        w.editor()->replaceSelectedText(QStringLiteral("x"));
        QVERIFY(!w.toolbar()->saveMixed());
    }

    void editingButtonsFollowTheEditor()
    {
        QGuiApplication::clipboard()->clear();
        const QString path = writeFile(QStringLiteral("buttons.txt"), "abc\n");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        MainToolbar *tb = w.toolbar();
        const auto on = [tb](const char *key) { return tb->isButtonEnabled(QLatin1String(key)); };
        // Nothing to undo, nothing selected, an empty clipboard.
        QTRY_VERIFY(!on("paste"));
        for (const char *key : {"undo", "redo", "cut", "copy"})
            QVERIFY2(!on(key), key);
        QVERIFY(w.openFile(path));
        QVERIFY(!on("undo"));
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("xy"));
        QVERIFY(on("undo"));
        QVERIFY(!on("redo"));
        click(w, "undo");
        QVERIFY(!on("undo"));
        QVERIFY(on("redo"));
        QCOMPARE(w.editor()->text(), QStringLiteral("abc\n"));
        w.editor()->setSelection(0, 2);
        QVERIFY(on("cut") && on("copy"));
        click(w, "copy");
        // QTRY again: enabling paste follows the clipboard's notice of the copy.
        QTRY_VERIFY(on("paste"));
        w.editor()->setSelection(4, 4);
        QVERIFY(!on("cut") && !on("copy"));
        // The caret at 4 sits after the line break, so pasting "ab" there gives "abc\nab".
        click(w, "paste");
        QCOMPARE(w.editor()->text(), QStringLiteral("abc\nab"));
    }
};

QTEST_MAIN(tst_maintoolbar)
#include "tst_maintoolbar.moc"
