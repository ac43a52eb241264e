#include "core/document/documentstate.h"
#include "app/edit/editmenu.h"
#include "editor/editorevents.h"
#include "app/edit/numberslider.h"
#include "editor/editorcontrol.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>

class tst_editorevents : public QObject
{
    Q_OBJECT
private:
    struct Fixture {
        QWidget window;
        EditorControl *editor = new EditorControl(&window);
        QString line;
        QString status;
        EditMenu *menu = nullptr;
        Fixture()
        {
            EditMenu::host host;
            host.setLineLabel = [this](const QString &t) { line = t; };
            host.setStatus = [this](const QString &t) { status = t; };
            host.statusText = [this] { return status; };
            menu = new EditMenu(editor, host, &window);
        }
    };

private Q_SLOTS:
    void init() { CurrentDocument::Busy = false; }

    void labels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("summary");
        QTest::addRow("caret at start") << "abc" << 0 << 0 << "Line 1 Col 1" << "";
        QTest::addRow("caret in column 5 of line 2") << "x\r\nabcdef" << 7 << 7 << "Line 2 Col 5" << "";
        QTest::addRow("characters on one line") << "abcdef\nx" << 1 << 4 << "Line 1 Col 2"
                                                << "3 characters selected";
        QTest::addRow("ending just after the line break") << "ab\r\ncd" << 0 << 4 << "Line 1 Col 1"
                                                          << "4 characters selected";
        QTest::addRow("middle of line 3 to middle of line 5") << "1\n2\nabc\n4\nxyz\n" << 5 << 11
                                                              << "Line 3 Col 2" << "3 lines selected";
    }
    void labels()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        Fixture f;
        f.editor->setText(text);
        f.editor->setSel(start, end);
        // The caret may not have moved (row "caret at start"): run the
        // handler once more so every row shows the labels.
        f.menu->events()->updateCaretStatus();
        QTEST(f.line, "line");
        QTEST(f.status, "summary");
        QTEST(EditorEvents::lineColText(f.editor), "line");
        QTEST(EditorEvents::selectionSummary(f.editor), "summary");
    }

    void caretMoveClearsStatusMessage()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("abc"));
        f.status = QStringLiteral("some message");
        f.editor->setSel(1, 1);
        QCOMPARE(f.status, QString());
    }

    void busyLeavesLabelsAlone()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("abc\ndef"));
        f.line = QStringLiteral("old");
        f.status = QStringLiteral("msg");
        CurrentDocument::Busy = true;
        f.editor->setSel(5, 6);
        CurrentDocument::Busy = false;
        QCOMPARE(f.line, QStringLiteral("old"));
        QCOMPARE(f.status, QStringLiteral("msg"));
    }

    void actionsFollowTheSelection()
    {
        Fixture f;
        QGuiApplication::clipboard()->clear();
        f.editor->setText(QStringLiteral("abc"));
        f.editor->emptyUndoBuffer();
        f.editor->setSel(3, 3);
        QVERIFY(!f.menu->action(QStringLiteral("cut"))->isEnabled());
        QVERIFY(!f.menu->action(QStringLiteral("copy"))->isEnabled());
        QVERIFY(!f.menu->action(QStringLiteral("undo"))->isEnabled());
        f.editor->setSel(0, 2);
        QVERIFY(f.menu->action(QStringLiteral("cut"))->isEnabled());
        QVERIFY(f.menu->action(QStringLiteral("copy"))->isEnabled());
        f.editor->setSelText(QStringLiteral("x"));
        QVERIFY(f.menu->action(QStringLiteral("undo"))->isEnabled());
        // Paste follows what the clipboard holds as it changes.
        QVERIFY(!f.menu->action(QStringLiteral("paste"))->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("t"));
        f.editor->setSel(0, 0);
        QVERIFY(f.menu->action(QStringLiteral("paste"))->isEnabled());
        QGuiApplication::clipboard()->clear();
        f.editor->setSel(1, 1);
        QVERIFY(!f.menu->action(QStringLiteral("paste"))->isEnabled());
    }

    void editMenuOpeningStates()
    {
        Fixture f;
        QGuiApplication::clipboard()->clear();
        f.editor->setText(QStringLiteral("abc"));
        f.editor->setSel(1, 1);
        f.menu->updateEditMenu();
        for (const char *name : {"cut", "copy", "delete", "uncomment", "paste"})
            QVERIFY2(!f.menu->action(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(f.menu->action(QStringLiteral("comment"))->isEnabled());
    }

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
        f.editor->setText(QStringLiteral("i1 440"));
        f.editor->setSel(6, 6);
        QTest::keyClick(f.editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.editor->text(), QStringLiteral("i1 ") + expected);
    }

    void altKeypadMultiplyRandomises()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("100"));
        f.editor->setSel(3, 3);
        QTest::keyClick(f.editor, Qt::Key_Asterisk, Qt::AltModifier | Qt::KeypadModifier);
        bool ok = false;
        const double value = f.editor->text().toDouble(&ok);
        QVERIFY(ok);
        QVERIFY(value >= 0 && value < 100);
        QCOMPARE(f.editor->selText(), f.editor->text());
    }

    void ctrlZUndoes()
    {
        Fixture f;
        f.editor->setText(QStringLiteral("abc"));
        f.editor->emptyUndoBuffer();
        f.editor->setSel(3, 3);
        f.editor->setSelText(QStringLiteral("d"));
        QTest::keyClick(f.editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.editor->text(), QStringLiteral("abc"));
    }

    void commandsByMainWindowNames()
    {
        Fixture f;
        QHash<QString, std::function<void()>> commands;
        f.menu->registerCommands([&](const QString &name, std::function<void()> run) { commands[name] = run; });
        f.editor->setText(QStringLiteral("ab"));
        f.editor->setSel(1, 1);
        commands.value(QStringLiteral("mnuComment"))();
        QCOMPARE(f.editor->text(), QStringLiteral("a;b"));
        commands.value(QStringLiteral("mnuCase0"))();
        QCOMPARE(f.editor->text(), QStringLiteral("A;B"));

        QAction cut, uncomment;
        f.editor->setSel(0, 1);
        f.menu->updateEditMenu([&](const QString &name) -> QAction * {
            if (name == QLatin1String("mnuEditItem0"))
                return &cut;
            if (name == QLatin1String("mnuUncomment"))
                return &uncomment;
            return nullptr;
        });
        QVERIFY(cut.isEnabled());
        QVERIFY(uncomment.isEnabled());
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
        f.window.resize(400, 200);
        f.editor->resize(400, 200);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.editor->setText(text);
        const long byte = f.editor->toBytePos(position);
        const int x = int(f.editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte));
        const int y = int(f.editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte)) + 3;
        QTest::mouseClick(f.editor->viewport(), Qt::RightButton, Qt::KeyboardModifiers(modifiers), QPoint(x, y));
        const bool sliderOpen = f.window.findChild<NumberSlider *>() != nullptr;
        QTEST(sliderOpen, "slider");
        if (!sliderOpen && modifiers == Qt::NoModifier)
            QTRY_VERIFY(f.menu->editMenu()->isVisible());
        if (modifiers == Qt::ControlModifier)
            QTRY_VERIFY(f.menu->insertMenu()->isVisible());
        f.menu->editMenu()->hide();
        f.menu->insertMenu()->hide();
    }
};

QTEST_MAIN(tst_editorevents)
#include "tst_editorevents.moc"
