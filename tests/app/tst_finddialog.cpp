#include "editor/findtext.h"
#include "app/edit/finddialog.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_finddialog : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    MessageBoxes m_messages;

    struct Fixture {
        QWidget window;
        EditorControl *editor = new EditorControl(&window);
        QString status;
        QPointer<FindDialog> dialog;
        explicit Fixture(const QString &text, int start = 0, int end = 0)
        {
            editor->setText(text);
            editor->setSelection(start, end);
            dialog = new FindDialog(editor, [this](const QString &s) { status = s; }, &window);
        }
        ~Fixture()
        {
            if (dialog)
                delete dialog.data();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_messages.answer = Platform::MessageAnswer::Ok;
        m_messages.install();
    }
    void init()
    {
        m_messages.clear();
        // A fresh settings store for every test.
        TestSettings::useFresh(m_dir.path());
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("selectionScope");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::addRow("a by aa over aaa") << "aaa" << 0 << 0 << false << "a" << "aa" << "aaaaaa" << 3;
        QTest::addRow("empty replacement") << "a-b-c" << 0 << 0 << false << "-" << "" << "abc" << 2;
        QTest::addRow("selected text only, growing") << "ab ab ab ab" << 3 << 8 << true << "ab" << "xyz"
                                                     << "ab xyz xyz ab" << 2;
        QTest::addRow("nothing found") << "abc" << 0 << 0 << false << "q" << "z" << "abc" << 0;
        QTest::addRow("text beyond ASCII") << "\u00e9a-b-" << 0 << 0 << false << "-" << "+" << "\u00e9a+b+" << 2;
        QTest::addRow("replacement beyond ASCII") << "a-b-c" << 0 << 0 << false << "-" << "\u00e9" << "a\u00e9b\u00e9c"
                                                  << 2;
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, selectionScope);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, count);
        Fixture f(text, start, end);
        f.dialog->setFindMode(true);
        f.dialog->findBox()->setEditText(find);
        f.dialog->replaceBox()->setText(replacement);
        f.dialog->scopeOption(selectionScope ? 1 : 0)->setChecked(true);
        int changes = 0;
        connect(f.editor, &EditorControl::contentChanged, this, [&] { ++changes; });
        f.dialog->replaceAll();
        QTEST(f.editor->text(), "expected");
        QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("Text has been replaced %1 times.").arg(count)));
        QCOMPARE(changes, count > 0 ? 1 : 0);
        QCOMPARE(SettingsStore::instance().read(QStringLiteral("Recent Find Strings"), QStringLiteral("1")), find);
        QCOMPARE(SettingsStore::instance().read(QStringLiteral("Options"), QStringLiteral("FindReplace")), replacement);
        if (count > 0) {
            // One undo step gives the text back.
            f.editor->undo();
            QCOMPARE(f.editor->text(), text);
        }
    }

    // What the user types into the search box is what is searched, even
    // when an earlier search begins with it: the keys go where real keys go
    // (the focused widget), Enter runs Find next at once and Replace All
    // replaces the typed text.
    void typedTextIsSearched_data()
    {
        QTest::addColumn<QString>("recent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("Enter finds O after OUT") << "OUT" << "O" << false << "x O y OUT" << "x O y OUT";
        QTest::addRow("Replace All of a after a1") << "a1" << "a" << true << "a b a c a" << "z b z c z";
    }
    void typedTextIsSearched()
    {
        QFETCH(QString, recent);
        QFETCH(QString, typed);
        QFETCH(bool, replace);
        QFETCH(QString, text);
        SettingsStore::instance().write(QStringLiteral("Recent Find Strings"), QStringLiteral("1"), recent);
        Fixture f(text);
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(f.dialog));
        f.dialog->setFindMode(replace);
        QCOMPARE(f.dialog->findBox()->currentText(), recent);
        if (replace) {
            f.dialog->replaceBox()->setText(QStringLiteral("z"));
            f.dialog->findBox()->setFocus();
        }
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == f.dialog->findBox() || focus == f.dialog->findBox()->lineEdit());
        QTest::keyClicks(focus, typed);
        QCOMPARE(f.dialog->findBox()->currentText(), typed);
        if (replace) {
            f.dialog->replaceAll();
            QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("Text has been replaced 3 times.")));
        } else {
            QTest::keyClick(focus, Qt::Key_Return);
            QCOMPARE(f.editor->selection().start, 2);
            QCOMPARE(f.editor->selectedText(), typed);
            QCOMPARE(f.status, QStringLiteral("'O' found at character 3"));
        }
        QTEST(f.editor->text(), "expected");
    }

    void selectionScopeDisablesFindAndReplace()
    {
        Fixture f(QStringLiteral("abc"));
        f.dialog->scopeOption(1)->setChecked(true);
        QVERIFY(!f.dialog->bFind()->isEnabled());
        QVERIFY(!f.dialog->bReplace()->isEnabled());
        f.dialog->scopeOption(0)->setChecked(true);
        QVERIFY(f.dialog->bFind()->isEnabled());
    }

    void loadingTakesTheSelectionsFirstLine()
    {
        Fixture f(QStringLiteral("two words\r\nmore"), 0, 14);
        QCOMPARE(f.dialog->findBox()->currentText(), QStringLiteral("two words"));
        Fixture g(QStringLiteral("\nabc"), 0, 3);
        QCOMPARE(g.dialog->findBox()->currentText(), QString());
    }

    void findNextWrapsOnlyInFindLayout()
    {
        Fixture f(QStringLiteral("abc x abc"), 9, 9);
        f.dialog->findBox()->setEditText(QStringLiteral("abc"));
        f.dialog->wrapBox()->setChecked(true);
        f.dialog->findNext();
        QCOMPARE(f.editor->selection().start, 0);
        QCOMPARE(f.status, QStringLiteral("Restarting from the beginning of the document... 'abc' found at character 1"));
        QVERIFY(m_messages.isEmpty());

        f.editor->setSelection(9, 9);
        f.dialog->setFindMode(true);
        f.dialog->findNext();
        QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("Cannot find 'abc'.")));
    }

    void replaceOnlyAnExactSelection()
    {
        Fixture f(QStringLiteral("ABC abc abc"), 0, 0);
        f.dialog->setFindMode(true);
        f.dialog->findBox()->setEditText(QStringLiteral("abc"));
        f.dialog->replaceBox()->setText(QStringLiteral("x"));
        f.editor->setSelection(0, 3);  // ABC, found without match case
        f.dialog->replaceOne();
        QCOMPARE(f.editor->text(), QStringLiteral("ABC x abc"));
        f.dialog->replaceOne();  // nothing selected that equals abc: searches on
        QCOMPARE(f.editor->text(), QStringLiteral("ABC x x"));
    }

    void historyKeepsEightDistinctEntries()
    {
        Fixture f(QStringLiteral("text"));
        for (int i = 1; i <= 9; ++i) {
            f.dialog->findBox()->setEditText(QStringLiteral("w%1").arg(i));
            f.dialog->findNext();
        }
        f.dialog->findBox()->setEditText(QStringLiteral("w9"));
        f.dialog->findNext();
        QCOMPARE(f.dialog->findBox()->count(), 8);
        QCOMPARE(f.dialog->findBox()->itemText(0), QStringLiteral("w9"));
        QCOMPARE(f.dialog->findBox()->itemText(7), QStringLiteral("w2"));
    }

    void findAgainUsesStoredSearch()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("in ins in"));
        QString status;
        FindText::findAgain(&editor, [&](const QString &s) { status = s; });
        QCOMPARE(status, QString());  // no search made yet
        SettingsStore::instance().write(QStringLiteral("Recent Find Strings"), QStringLiteral("1"), QStringLiteral("in"));
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("FindWholeWords"), QStringLiteral("1"));
        editor.setSelection(1, 1);
        FindText::findAgain(&editor, [&](const QString &s) { status = s; });
        QCOMPARE(editor.selection().start, 7);
        QCOMPARE(status, QStringLiteral("'in' found at character 8"));
        QString missing;
        QVERIFY(!FindText::findAgain(&editor, [&](const QString &s) { status = s; }, &missing));
        QCOMPARE(missing, QStringLiteral("in"));
        QVERIFY(m_messages.isEmpty()); // saying so is the window's
    }

    void closingStoresThePosition()
    {
        {
            Fixture f(QStringLiteral("x"));
            f.dialog->move(30, 40);
            f.dialog->close();
        }
        QCOMPARE(SettingsStore::instance().read(QStringLiteral("Options"), QStringLiteral("FindX")), QStringLiteral("450"));
        QCOMPARE(SettingsStore::instance().read(QStringLiteral("Options"), QStringLiteral("FindY")), QStringLiteral("600"));
    }
};

QTEST_MAIN(tst_finddialog)
#include "tst_finddialog.moc"
