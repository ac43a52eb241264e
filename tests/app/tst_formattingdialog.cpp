/*
 * Tests drive FormattingDialog over an EditorControl: they choose a mode in the dialog's list,
 * call applyFormatting or the static run, then check the editor's text, its selection, how many
 * contentChanged signals came and that one undo brings the old text back. Settings go to a fresh
 * temporary folder, and MessageBoxes, installed once in initTestCase, answers each box with Ok and
 * keeps its text so a test can read what was asked. Shown dialogs are waited on until active
 * before clicks and keys reach the list. A long run is cancelled from a zero-delay timer, which
 * fires only when the run lets the event loop turn.
 */
#include "app/edit/formattingdialog.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "testsettings.h"

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class tst_formattingdialog : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so the settings path handed to TestSettings stays valid
    // through every test.
    QTemporaryDir m_dir;
    MessageBoxes m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The fresh settings are set up before the boxes are installed and before any dialog is
        // built.
        TestSettings::useFresh(m_dir.path());
        m_messages.answer = Platform::MessageAnswer::Ok;
        m_messages.install();
    }

    // Start and end both 0 mean no selection, so the whole text is formatted; 0 to 5 covers "a
    // b\n", so only the first line's two spaces become a tab and the rewritten four characters
    // "a\tb\n" are left selected.
    void runsOnSelectionOrWholeText_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selected");
        QTest::addRow("whole text") << 0 << 0 << "a\tb\nc\td" << "a\tb\nc\td";
        QTest::addRow("selection only") << 0 << 5 << "a\tb\nc  d" << "a\tb\n";
    }
    void runsOnSelectionOrWholeText()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        EditorControl editor;
        editor.setText(QStringLiteral("a  b\nc  d"));
        editor.setSelection(start, end);
        FormattingDialog dialog(&editor);
        // Row 1 is the mode that turns runs of spaces into one tab; setting the row chooses it
        // without a click.
        dialog.modeList()->setCurrentRow(1);
        QCOMPARE(dialog.descriptionLabel()->text(),
                 QStringLiteral("Replace consecutive multiple spaces with a single tab character."));
        int changes = 0;
        // Counting the signals shows the whole replacement is one edit, which is why the single
        // undo below restores the text.
        connect(&editor, &EditorControl::contentChanged, this, [&] { ++changes; });
        dialog.applyFormatting();
        QTEST(editor.text(), "expected");
        QTEST(editor.selectedText(), "selected");
        QCOMPARE(changes, 1);
        editor.undo();
        QCOMPARE(editor.text(), QStringLiteral("a  b\nc  d"));
    }

    void runWritesTheResultSelected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("selected");
        // Tab to spaces with width 8: "x\ta" puts x in column 0 and seven spaces fill up to column
        // 8; the lone tab before b becomes eight spaces.
        QTest::addRow("whole ASCII text") << "x\ta\n\tb" << 0 << 0 << "x       a\n        b"
                                          << "x       a\n        b";
        QTest::addRow("whole text beyond ASCII") << "\u00e9\ta\n\tb" << 0 << 0
                                                 << "\u00e9       a\n        b"
                                                 << "\u00e9       a\n        b";
        // The selection lies on the second line, after the é; only that line is expanded, its
        // result of eight spaces and b is left selected, and the first line keeps its tab.
        QTest::addRow("selection after text beyond ASCII") << "\u00e9\ta\n\tb" << 4 << 6
                                                           << "\u00e9\ta\n        b" << "        b";
    }
    void runWritesTheResultSelected()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        EditorControl editor;
        editor.setText(text);
        editor.setSelection(start, end);
        // Run returns true here, with the mode and the tab width given directly and no dialog
        // shown.
        QVERIFY(FormattingDialog::run(&editor, TabSpace::Mode::TabToSpaces, 8));
        QTEST(editor.text(), "expected");
        QTEST(editor.selectedText(), "selected");
        editor.undo();
        QCOMPARE(editor.text(), text);
    }

    // Row 0 on "ab" has nothing to change, yet the text is still written once and ends up
    // selected.
    void unchangedTextIsStillWritten()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("ab"));
        FormattingDialog dialog(&editor);
        dialog.modeList()->setCurrentRow(0);
        int changes = 0;
        connect(&editor, &EditorControl::contentChanged, this, [&] { ++changes; });
        dialog.applyFormatting();
        QCOMPARE(changes, 1);
        QCOMPARE(editor.selectedText(), QStringLiteral("ab"));
    }

    // Shown, the dialog has the list's first entry current but none chosen:
    // the description box stays empty until an entry is chosen, by a click
    // or by the keys.
    void descriptionWaitsForAChoice()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("a  b"));
        FormattingDialog dialog(&editor);
        dialog.show();
        // The list only takes focus and keys once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.modeList()->setFocus();
        QCoreApplication::processEvents();
        // Focus alone chooses nothing, so the description stays empty.
        QCOMPARE(dialog.descriptionLabel()->text(), QString());
        QListWidget *list = dialog.modeList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(dialog.descriptionLabel()->text(),
                 QStringLiteral("Replace consecutive multiple spaces with a single tab character."));
        // Up from row 1 chooses row 0 and its description replaces the one before.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(dialog.descriptionLabel()->text(), QStringLiteral("Replace spaces with tab characters."));
    }

    // With no entry chosen, the first Down or Up chooses the first entry,
    // the one the list marks as current; the next Down moves on.
    void firstArrowChoosesTheFirstEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Down") << int(Qt::Key_Down);
        QTest::addRow("Up") << int(Qt::Key_Up);
    }
    void firstArrowChoosesTheFirstEntry()
    {
        QFETCH(int, key);
        EditorControl editor;
        editor.setText(QStringLiteral("a  b"));
        FormattingDialog dialog(&editor);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QListWidget *list = dialog.modeList();
        list->setFocus();
        QCoreApplication::processEvents();
        // Nothing is chosen before the key, though the list shows a current entry.
        QVERIFY(list->selectedItems().isEmpty());
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->row(list->selectedItems().first()), 0);
        QCOMPARE(dialog.descriptionLabel()->text(), QStringLiteral("Replace spaces with tab characters."));
        // After the first arrow chose row 0, Down moves to row 1.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->row(list->selectedItems().first()), 1);
    }

    void okWithoutChoiceAsks()
    {
        // Earlier tests may have shown boxes; clearing keeps only this test's text.
        m_messages.clear();
        EditorControl editor;
        editor.setText(QStringLiteral("a  b"));
        FormattingDialog dialog(&editor);
        // No row is chosen, so a box asks for one and the editor text is left as it was.
        dialog.applyFormatting();
        QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("Choose a formatting algorythm or press Cancel.")));
        QCOMPARE(editor.text(), QStringLiteral("a  b"));
    }

    void cancelDuringRunLeavesTextUnchanged()
    {
        EditorControl editor;
        // Two million spaces make the run last long enough for the timer to fire while it is under
        // way.
        const QString text = QString(2000000, QLatin1Char(' '));
        editor.setText(text);
        FormattingDialog dialog(&editor);
        dialog.show();
        dialog.modeList()->setCurrentRow(0);
        // Cancel from the event loop while the algorithm runs.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(dialog.isRunning());
            dialog.cancelFormatting();
        });
        int changes = 0;
        connect(&editor, &EditorControl::contentChanged, this, [&] { ++changes; });
        dialog.applyFormatting();
        // A cancelled run emits no change, keeps the text and leaves the dialog hidden.
        QCOMPARE(changes, 0);
        QCOMPARE(editor.text(), text);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(tst_formattingdialog)
#include "tst_formattingdialog.moc"
