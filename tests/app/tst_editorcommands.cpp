// The editor's own keys and right-click in the main window: Alt with the
// arrows, pages and the keypad's multiply key step the number at the caret;
// Ctrl+Z undoes with Shift held too; a right-click opens the numeric slider
// over a number, the Edit menu elsewhere and the Insert menu with Ctrl; the
// menu key the Edit menu, or the Insert menu with Ctrl.
#include "app/edit/numberslider.h"
#include "editor/editorcontrol.h"
#include "mainwindowfixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

class tst_editorcommands : public QObject, protected MainWindowFixture
{
    Q_OBJECT
    struct Fixture {
        MainWindow window;
        EditorControl *editor() { return window.editor(); }
        bool ready()
        {
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return false;
            editor()->setFocus();
            return true;
        }
        ~Fixture() { window.document()->setModified(false); }
    };

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpFixture()); }
    void init() { resetFixture(); }
    void cleanup() { tearDownFixture(); }

    void altKeysStepTheNumber_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        QTest::addRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << "441";
        QTest::addRow("Alt+Shift+Up") << int(Qt::Key_Up) << int(Qt::AltModifier | Qt::ShiftModifier) << "441";
        QTest::addRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << "439";
        QTest::addRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << "440.1";
        QTest::addRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << "439.9";
        QTest::addRow("Alt+PageUp") << int(Qt::Key_PageUp) << int(Qt::AltModifier) << "450";
        QTest::addRow("Alt+PageDown") << int(Qt::Key_PageDown) << int(Qt::AltModifier) << "430";
        QTest::addRow("Ctrl+Alt+Up does nothing") << int(Qt::Key_Up) << int(Qt::AltModifier | Qt::ControlModifier)
                                                  << "440";
    }
    void altKeysStepTheNumber()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        Fixture f;
        QVERIFY(f.ready());
        f.editor()->setText(QStringLiteral("i1 440"));
        f.editor()->setSelection(6, 6);
        QTest::keyClick(f.editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.editor()->text(), QStringLiteral("i1 ") + expected);
    }

    // A selected number with blanks around it: the new value takes the
    // number's place and the blanks that part it from its neighbours stay.
    void selectionWithBlanksKeepsThem_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addRow("trailing blank") << 5 << 9;
        QTest::addRow("leading blank") << 4 << 8;
        QTest::addRow("both") << 4 << 9;
        QTest::addRow("none") << 5 << 8;
    }
    void selectionWithBlanksKeepsThem()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Fixture f;
        QVERIFY(f.ready());
        f.editor()->setText(QStringLiteral("i1 0 440 5"));
        f.editor()->setSelection(from, to);
        QTest::keyClick(f.editor(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(f.editor()->text(), QStringLiteral("i1 0 441 5"));
        QCOMPARE(f.editor()->selectedText(), QStringLiteral("441"));
        QTest::keyClick(f.editor(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(f.editor()->text(), QStringLiteral("i1 0 442 5"));
    }

    void altKeypadMultiplyRandomises()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.editor()->setText(QStringLiteral("100"));
        f.editor()->setSelection(3, 3);
        QTest::keyClick(f.editor(), Qt::Key_Asterisk, Qt::AltModifier | Qt::KeypadModifier);
        bool ok = false;
        const double value = f.editor()->text().toDouble(&ok);
        QVERIFY(ok);
        QVERIFY(value >= 0 && value < 100);
        QCOMPARE(f.editor()->selectedText(), f.editor()->text());
    }

    void ctrlZUndoes()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.editor()->setText(QStringLiteral("abc"));
        f.editor()->emptyUndoBuffer();
        f.editor()->setSelection(3, 3);
        f.editor()->replaceSelectedText(QStringLiteral("d"));
        QTest::keyClick(f.editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor()->text(), QStringLiteral("abc"));
    }

    void rightClick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("slider");
        QTest::addRow("over a number") << "i1 440 x" << 5 << int(Qt::NoModifier) << true;
        QTest::addRow("over a word") << "word 440" << 2 << int(Qt::NoModifier) << false;
        QTest::addRow("Ctrl over a number") << "i1 440 x" << 5 << int(Qt::ControlModifier) << false;
    }
    void rightClick()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, modifiers);
        Fixture f;
        QVERIFY(f.ready());
        f.editor()->setText(text);
        const long byte = f.editor()->toBytePos(position);
        const int x = int(f.editor()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte));
        const int y = int(f.editor()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte)) + 3;
        QTest::mouseClick(f.editor()->viewport(), Qt::RightButton, Qt::KeyboardModifiers(modifiers), QPoint(x, y));
        const bool sliderOpen = f.window.findChild<NumberSlider *>() != nullptr;
        QTEST(sliderOpen, "slider");
        if (!sliderOpen && modifiers == Qt::NoModifier)
            QTRY_VERIFY(f.window.editMenu()->isVisible());
        if (modifiers == Qt::ControlModifier)
            QTRY_VERIFY(f.window.insertMenu()->isVisible());
        if (NumberSlider *slider = f.window.findChild<NumberSlider *>())
            slider->close();
        WindowSupport::closeMenus();
    }

    // The menu key shows the right-click's pop-up (the Insert menu with
    // Ctrl) and never the editor widget's own menu. The window receives the
    // key's menu request as the desktop sends it and hands it to the widget
    // with the focus.
    void menuKey_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("insert");
        QTest::addRow("alone: the Edit menu") << int(Qt::NoModifier) << false;
        QTest::addRow("with Ctrl: the Insert menu") << int(Qt::ControlModifier) << true;
    }
    void menuKey()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, insert);
        Fixture f;
        QVERIFY(f.ready());
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.editor()->setText(QStringLiteral("i1 440 x"));
        f.editor()->setSelection(5, 5);
        QCOMPARE(QApplication::focusWidget(), f.editor());
        // Whatever pop-up comes is noted and closed, also one that runs an
        // event loop of its own.
        QStringList popups;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                QStringList items;
                for (const QAction *action : popup->actions())
                    items << action->text();
                popups << (popup == f.window.editMenu()     ? QStringLiteral("Edit menu")
                           : popup == f.window.insertMenu() ? QStringLiteral("Insert menu")
                                                            : items.join(QLatin1Char('|')));
                popup->close();
            }
        });
        watch.start(10);
        const QPoint caret = static_cast<QWidget *>(f.editor())->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, caret, f.editor()->mapToGlobal(caret),
                                  Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(f.window.windowHandle(), &request);
        // The request is handled before sendEvent returns: every pop-up it
        // opened is open by now, and the watch closes them one by one.
        QTRY_VERIFY(!popups.isEmpty() && !QApplication::activePopupWidget());
        QCOMPARE(popups, QStringList{insert ? QStringLiteral("Insert menu") : QStringLiteral("Edit menu")});
        QVERIFY(!f.window.findChild<NumberSlider *>());
    }
};

QTEST_MAIN(tst_editorcommands)
#include "tst_editorcommands.moc"
