// Editing the document in the main window, through its own menus and keys:
// the whole-word rule of Find and Replace All, the formatting dialog, the
// colours kept by whole-text commands and their undo.
#include "app/document/documentcontroller.h"
#include "app/widgets/inputbox.h"
#include "app/edit/finddialog.h"
#include "app/edit/formattingdialog.h"
#include "app/edit/numberslider.h"
#include "app/widgets/checkedfiledialog.h"
#include "core/document/document.h"
#include "messageboxes.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "app/mainwindow/mainwindow.h"
#include "editor/editorcontrol.h"
#include "editor/syntaxhighlight.h"
#include "editor/wholereplacement.h"
#include "core/csound/colorizer.h"
#include "core/text/tabspace.h"
#include "filebytes.h"
#include "mainwindowsupport.h"
#include "testsettings.h"
#include "windowsupport.h"

#include <QCheckBox>
#include <Qsci/qsciscintillabase.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using MainWindowSupport::triggerMenuItem;

// Each test slot builds its own MainWindow, so no window outlives its test; what the slots share
// is m_dir, which holds the written files and the fresh settings, and m_messages, which init
// re-arms before every test.
class tst_editing : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Captures the texts of message boxes instead of showing them; init empties it, sets its
    // answer to Ok and installs it before each test, and cleanup uninstalls it, so a test sees
    // only its own messages.
    MessageBoxes m_messages;

    // Searches every push button below the dialog, at any depth, and returns the first whose
    // caption, passed through plainCaption, equals caption.
    static QPushButton *button(QWidget *dialog, const QString &caption)
    {
        const auto buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (MainWindowSupport::plainCaption(b->text()) == caption)
                return b;
        }
        return nullptr;
    }

    // Writes bytes to a file of the test's folder and opens it in the shown
    // window, its colours all written.
    void openWritten(MainWindow &w, const QString &name, const QByteArray &bytes)
    {
        // The same file name is used by every row of a data-driven test, so each row overwrites
        // the previous row's file in the shared folder.
        const QString path = m_dir.filePath(name);
        // QVERIFY here returns only from this helper, not from the calling test, which is why
        // callers check QTest::currentTestFailed() right after calling it.
        QVERIFY(writeBytes(path, bytes));
        QVERIFY(WindowSupport::showStarted(w));
        QVERIFY(w.openFile(path));
        // Tests read SCI_GETSTYLEAT straight after opening, so the styles must be final at this
        // point rather than pending.
        w.editor()->writePendingStyles();
    }

    // Replace All of the Replace dialog, opened from the Search menu.
    static void replaceAll(MainWindow &w, const QString &find, const QString &replacement)
    {
        // Whole words is left as the dialog already has it, and the count message of Replace All
        // goes to m_messages like any other message.
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Search"), QStringLiteral("Replace...")}));
        auto *dialog = w.findChild<FindDialog *>();
        QVERIFY(dialog);
        dialog->findBox()->setEditText(find);
        dialog->replaceBox()->setText(replacement);
        button(dialog, QStringLiteral("Replace All"))->click();
        dialog->close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's standard paths now point at test locations, so nothing a test writes reaches the
        // user's real configuration.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // Settings start fresh for each test, so a setting written by one row, such as
        // TabInsertSpaces in byteOrderMarkStaysFirst, never leaks into the next.
        TestSettings::useFresh(m_dir.path());
        m_messages.clear();
        m_messages.answer = Platform::MessageAnswer::Ok;
        m_messages.install();
    }
    void cleanup() { MessageBoxes::uninstall(); }

    // Find next and Replace All of the Replace dialog agree on what a whole
    // word is.
    void wholeWordsAlikeInFindAndReplaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("foundAt"); // -1: not found
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<int>("count");
        // A dot inside a run of dots, or an equals sign inside "==", is not a whole word. In "x ..
        // y . z" the lone dot sits at index 7: x, blank, two dots, blank, y, blank, then the dot.
        QTest::addRow("no lone . in ..") << "x .. y" << "." << -1 << "x .. y" << 0;
        QTest::addRow("a lone .") << "x .. y . z" << "." << 7 << "x .. y ! z" << 1;
        QTest::addRow("no = inside ==") << "a == b" << "=" << -1 << "a == b" << 0;
        // "ins" at index 3 is no whole word, but "in" inside brackets at index 8 is, so both Find
        // and Replace All take index 0 and index 8, giving 2 replacements.
        QTest::addRow("words") << "in ins (in)" << "in" << 0 << "! ins (!)" << 2;
    }
    void wholeWordsAlikeInFindAndReplaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, foundAt);
        MainWindow w;
        w.show();
        w.editor()->setText(text);
        // The caret starts at the top so that the start of the first match can be compared
        // directly with foundAt.
        w.editor()->setSelection(0, 0);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Search"), QStringLiteral("Replace...")}));
        auto *dialog = w.findChild<FindDialog *>();
        QVERIFY(dialog);
        dialog->findBox()->setEditText(find);
        dialog->replaceBox()->setText(QStringLiteral("!"));
        dialog->wholeWordsBox()->setChecked(true);

        // A miss is reported through the message box rather than by moving the selection, so only
        // the message list can tell the two outcomes apart.
        button(dialog, QStringLiteral("Find next"))->click();
        if (foundAt < 0) {
            QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("Cannot find '%1'.").arg(find)));
        } else {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(w.editor()->selection().start, foundAt);
        }
        // Emptying the messages and putting the caret back at the top again makes Replace All
        // cover the whole text, and leaves its count as the only message; the count is reported
        // even when it is 0.
        m_messages.clear();
        w.editor()->setSelection(0, 0);
        button(dialog, QStringLiteral("Replace All"))->click();
        QTEST(w.editor()->text(), "replaced");
        QFETCH(int, count);
        QCOMPARE(m_messages.texts(), QStringList(QStringLiteral("Text has been replaced %1 times.").arg(count)));
    }

    // A text changed while a formatting algorithm runs is not overwritten,
    // and the dialog is ready again rather than left processing.
    void formattingDialogSurvivesAChangedText()
    {
        MainWindow w;
        w.show();
        w.editor()->setText(QStringLiteral("a  b\n"));
        // The menu command opens the dialog modally, so the zero-delay timer fires inside the
        // dialog's own event loop, where activeModalWidget is the dialog. A QVERIFY inside the
        // lambda returns only from the lambda, so checked proves that its body ran to the end.
        bool checked = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<FormattingDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The final expected text, where two blanks become a tab, shows what the mode in row 1
            // does.
            dialog->modeList()->setCurrentRow(1);
            // Runs while the algorithm yields to the event loop.
            QTimer::singleShot(0, this, [&] { w.editor()->setText(QStringLiteral("changed  meanwhile")); });
            // The inner timer changes the text while the algorithm runs, so the algorithm's result
            // must be dropped; the dialog stays open with its prompt, list and OK button back as
            // they were before it started.
            button(dialog, QStringLiteral("OK"))->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->findChildren<QLabel *>().first()->text(),
                     QStringLiteral("Choose a formatting algorythm:"));
            QVERIFY(dialog->modeList()->isEnabled());
            QVERIFY(button(dialog, QStringLiteral("OK"))->isEnabled());
            QCOMPARE(w.editor()->text(), QStringLiteral("changed  meanwhile"));
            // Run again, on the text as it is now.
            button(dialog, QStringLiteral("OK"))->click();
            QVERIFY(!dialog->isVisible());
            checked = true;
        });
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Formatting algorythms...")}));
        QVERIFY(checked);
        QCOMPARE(w.editor()->text(), QStringLiteral("changed\tmeanwhile"));
    }

    // A whole-text command that changes most of a long coloured text keeps
    // the colours of what it leaves untouched at either end, also when it is
    // undone and redone.
    void longTextKeepsTheColoursOfItsEnds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addRow("formatting") << "formatting";
        QTest::addRow("Replace All") << "replace";
        QTest::addRow("Change case") << "case";
    }
    void longTextKeepsTheColoursOfItsEnds()
    {
        QFETCH(QString, command);
        // Ends that no command changes, coloured as comments; between them
        // lines with a tab, "xyz" and small letters.
        const QByteArray head = "; 1 2 3\n/* 4 */\n";
        const QByteArray tail = "; 9 8 7\n";
        QByteArray bytes = head;
        // Each body line "\tout xyz\n" is 9 bytes, and lines are added until the text reaches
        // twice WholeReplacement::kFromBytes, so the text's length follows that constant rather
        // than a fixed line count.
        while (bytes.size() < 2 * WholeReplacement::kFromBytes)
            bytes += "\tout xyz\n";
        bytes += tail;
        MainWindow w;
        openWritten(w, QStringLiteral("long.orc"), bytes);
        if (QTest::currentTestFailed())
            return;
        EditorControl *ed = w.editor();
        // Gives one byte per buffer position, the style number cast to char, so ranges of styles
        // compare as byte arrays; positions are byte offsets, the same as in bytes.
        const auto styles = [ed](long from, long to) {
            QByteArray s;
            for (long i = from; i < to; ++i)
                s += char(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)i));
            return s;
        };
        // The reference styles are taken before any command runs; every later check compares
        // against them.
        const QByteArray headStyles = styles(0, head.size());
        const QByteArray tailStyles = styles(bytes.size() - tail.size(), bytes.size());
        const char comment = char(SyntaxHighlight::styleNumber(Colorizer::comment));
        QCOMPARE(headStyles.left(12), QByteArray(12, comment));
        QCOMPARE(tailStyles, QByteArray(tail.size(), comment));

        QByteArray changed = bytes;
        if (command == QLatin1String("formatting")) {
            // A tab becomes one blank, so the length stays the same; Replace All grows each body
            // line by one byte, which is why the tail is always measured from the end of its own
            // text.
            changed.replace('\t', ' ');
            QTimer::singleShot(0, this, [this, &command] {
                auto *dialog = qobject_cast<FormattingDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // The row is found by name in TabSpace::modeNames, which relies on the list rows
                // being in that order.
                dialog->modeList()->setCurrentRow(int(TabSpace::modeNames().indexOf(QStringLiteral("One tab to one space"))));
                button(dialog, QStringLiteral("OK"))->click();
            });
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Formatting algorythms...")}));
        } else if (command == QLatin1String("replace")) {
            changed.replace("xyz", "abcd");
            // With the caret at the top and nothing selected, the command covers the whole text,
            // as changed expects.
            ed->setSelection(0, 0);
            replaceAll(w, QStringLiteral("xyz"), QStringLiteral("abcd"));
        } else {
            changed = changed.toUpper();
            ed->setSelection(0, 0);
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Change case"), QStringLiteral("Uppercase")}));
        }
        // The first round checks the command, its undo and then a redo; the second round checks
        // that the redone text and colours match the first result, and undoes it once more.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(ed->rawText(), changed);
            QCOMPARE(styles(0, head.size()), headStyles);
            QCOMPARE(styles(changed.size() - tail.size(), changed.size()), tailStyles);
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
            QCOMPARE(ed->rawText(), bytes);
            QCOMPARE(styles(0, head.size()), headStyles);
            QCOMPARE(styles(bytes.size() - tail.size(), bytes.size()), tailStyles);
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Redo")}));
        }
    }

    // A file that starts with a byte-order mark: the commands that take the
    // whole text change what they should and keep the mark; the colours and
    // the outline fall on the characters they belong to.
    void byteOrderMarkStaysInPlace_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("expected");
        // The three bytes of the UTF-8 byte-order mark; the editor's raw text keeps them, so every
        // buffer position below counts them.
        const QByteArray bom = "\xef\xbb\xbf";
        QTest::addRow("Replace All") << "replace" << bom + "instr 1\n a1 oscil 1, 2 ; abcd\nendin\n";
        QTest::addRow("Change case") << "case" << bom + "INSTR 1\n A1 OSCIL 1, 2 ; XYZ\nENDIN\n";
        // Only the comment goes; the blank before it stays.
        QTest::addRow("Remove comments") << "uncomment" << bom + "instr 1\n a1 oscil 1, 2 \nendin\n";
        // No command runs, so saving alone must write the file back unchanged, mark included.
        QTest::addRow("Save") << "save" << bom + "instr 1\n a1 oscil 1, 2 ; xyz\nendin\n";
    }
    void byteOrderMarkStaysInPlace()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, expected);
        const QByteArray bytes = "\xef\xbb\xbfinstr 1\n a1 oscil 1, 2 ; xyz\nendin\n";
        MainWindow w;
        openWritten(w, QStringLiteral("marked.orc"), bytes);
        if (QTest::currentTestFailed())
            return;
        EditorControl *ed = w.editor();
        // indexOf gives an offset into bytes, mark included, so equal styles at these offsets show
        // the colours are not shifted by the mark's three bytes.
        const auto styleAt = [ed](const QByteArray &text, const char *word) {
            return ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)text.indexOf(word));
        };
        const long opcode = SyntaxHighlight::styleNumber(Colorizer::Opcode);
        const long comment = SyntaxHighlight::styleNumber(Colorizer::comment);
        QCOMPARE(styleAt(bytes, "oscil"), opcode);
        QCOMPARE(styleAt(bytes, "; xyz"), comment);
        // This is the blank before "2", which is neither opcode nor comment.
        QCOMPARE(styleAt(bytes, " 2 ;"), long(SyntaxHighlight::styleNumber(Colorizer::Plain)));

        ed->setSelection(0, 0);
        if (command == QLatin1String("replace")) {
            replaceAll(w, QStringLiteral("xyz"), QStringLiteral("abcd"));
        } else if (command == QLatin1String("case")) {
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Change case"), QStringLiteral("Uppercase")}));
        } else if (command == QLatin1String("uncomment")) {
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Remove comments")}));
        }
        // The mark must survive both in the buffer and on disk: the save writes exactly what the
        // buffer holds.
        QCOMPARE(ed->rawText(), expected);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(readBytes(m_dir.filePath(QStringLiteral("marked.orc"))), expected);
    }

    // Enter inserts the break of the document's own convention, which its
    // first line break decides, even when that break ends the file; a file
    // without any break takes LF. What is saved keeps one kind of break.
    void enterInsertsTheDocumentsOwnBreak_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("one-line orchestra with LF") << QByteArray("instr 1\n") << QByteArray("instr 1\n\n");
        QTest::addRow("no line break") << QByteArray("instr 1") << QByteArray("instr 1\n");
        QTest::addRow("one-line orchestra with CR LF") << QByteArray("instr 1\r\n") << QByteArray("instr 1\r\n\r\n");
        QTest::addRow("LF, then more lines") << QByteArray("instr 1\nendin\n") << QByteArray("instr 1\n\nendin\n");
    }
    void enterInsertsTheDocumentsOwnBreak()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        MainWindow w;
        openWritten(w, QStringLiteral("oneline.orc"), bytes);
        if (QTest::currentTestFailed())
            return;
        EditorControl *ed = w.editor();
        ed->setFocus();
        // Position 7 is just after "instr 1", before the line's own break; "instr 1\r\n" thus
        // becomes "instr 1\r\n\r\n", while a file with no break gets "\n".
        ed->setSelection(7, 7);
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(ed->rawText(), expected);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(readBytes(m_dir.filePath(QStringLiteral("oneline.orc"))), expected);
    }

    // A new document breaks its lines with LF, the skeleton of a unified
    // file and Enter alike.
    void newDocumentBreaksLinesWithLf_data()
    {
        QTest::addColumn<DocTypes::DocumentType>("type");
        QTest::addRow("orchestra") << DocTypes::TypeOrchestra;
        QTest::addRow("unified file") << DocTypes::TypeUnified;
    }
    void newDocumentBreaksLinesWithLf()
    {
        QFETCH(DocTypes::DocumentType, type);
        MainWindow w;
        QVERIFY(WindowSupport::showStarted(w));
        // The row's type is given in place of the usual choice, so File > New creates that type
        // without asking.
        w.documentController()->setTypeChooser([type] { return type; });
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("New...")}));
        EditorControl *ed = w.editor();
        ed->setFocus();
        // With the caret at the top, the new break is the first character, whatever skeleton the
        // new document holds.
        ed->setSelection(0, 0);
        QTest::keyClick(ed, Qt::Key_Return);
        const QByteArray text = ed->rawText();
        // On failure QVERIFY2 prints the raw text, so a stray CR shows up in the log.
        QVERIFY2(text.startsWith('\n') && !text.contains('\r'), text.constData());
        QCOMPARE(w.document()->lineEndings(), LineEndings::LineEnding::Unix);
        w.document()->setModified(false);
    }

    // The byte-order mark is no character the user can reach: what is typed
    // or inserted at the top of the text, and the block commands on a
    // selection from the top, go after it, so the saved file still starts
    // with it; the first column of the first line is column 1.
    void byteOrderMarkStaysFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray bom = "\xef\xbb\xbf";
        // The comment marker goes after the mark, ahead of the first line's tab.
        QTest::addRow("Comment") << "Comment" << bom + ";\tinstr 1\n; a1 oscil 1, 2 ; xyz\n;endin\n";
        QTest::addRow("Increase indent") << "Increase indent"
                                         << bom + "\t\tinstr 1\n\t a1 oscil 1, 2 ; xyz\n\tendin\n";
        QTest::addRow("Capitalize") << "Capitalize" << bom + "\tInstr 1\n A1 Oscil 1, 2 ; Xyz\nEndin\n";
        QTest::addRow("typed at the top") << "type" << bom + "; top\n\tinstr 1\n a1 oscil 1, 2 ; xyz\nendin\n";
        // Eight blanks are inserted before the existing tab; the tab itself stays.
        QTest::addRow("Tab inserting blanks") << "blanks" << bom + "        \tinstr 1\n a1 oscil 1, 2 ; xyz\nendin\n";
        // Nothing selected: the algorithm takes the whole text.
        QTest::addRow("One tab to multiple spaces")
            << "One tab to multiple spaces" << bom + "        instr 1\n a1 oscil 1, 2 ; xyz\nendin\n";
    }
    void byteOrderMarkStaysFirst()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, expected);
        // Unlike the other test with a mark, here the first line starts with a tab, which lets
        // Right, Tab and the algorithm show where the caret really is.
        const QByteArray bytes = "\xef\xbb\xbf\tinstr 1\n a1 oscil 1, 2 ; xyz\nendin\n";
        const QString path = m_dir.filePath(QStringLiteral("first.orc"));
        QVERIFY(writeBytes(path, bytes));
        MainWindow w;
        w.show();
        // The window must be active before w.init and openFile run, because the keys sent later go
        // to the focused editor.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.init(QStringLiteral("/i"));
        QVERIFY(w.openFile(path));
        EditorControl *ed = w.editor();
        ed->setFocus();
        if (command == QLatin1String("type")) {
            // Ctrl+Home lands after the three bytes of the mark yet reads Col 1, and a single
            // Right reaches Col 2, so the mark takes no column and no caret step.
            QTest::keyClick(ed, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 1"));
            QTest::keyClick(ed, Qt::Key_Right);
            QCOMPARE(w.lineLabel()->text(), QStringLiteral("Line 1 Col 2"));
            // Home goes back to the start of the line, which is after the mark, so the typed text
            // and its break go there.
            QTest::keyClick(ed, Qt::Key_Home);
            QTest::keyClicks(ed, QStringLiteral("; top"));
            QTest::keyClick(ed, Qt::Key_Return);
        } else if (command == QLatin1String("blanks")) {
            // Written after the file is opened, so the Tab key alone reads it; init's fresh
            // settings reset it for the next row.
            Settings::writeBool(SettingKey::TabInsertSpaces, true);
            QTest::keyClick(ed, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(ed, Qt::Key_Tab);
        } else if (command == QLatin1String("One tab to multiple spaces")) {
            QTimer::singleShot(0, this, [this, &command] {
                auto *dialog = qobject_cast<FormattingDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->modeList()->setCurrentRow(int(TabSpace::modeNames().indexOf(command)));
                button(dialog, QStringLiteral("OK"))->click();
            });
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Formatting algorythms...")}));
        } else {
            // Select all makes the block commands start their selection from the top; Capitalize
            // lives under Change case, the other two directly under Edit.
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Select all")}));
            const QStringList item = command == QLatin1String("Capitalize")
                                         ? QStringList{QStringLiteral("Edit"), QStringLiteral("Change case"), command}
                                         : QStringList{QStringLiteral("Edit"), command};
            QVERIFY(triggerMenuItem(w, item));
        }
        QCOMPARE(ed->rawText(), expected);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}));
        QCOMPARE(readBytes(path), expected);
        // Undoing until nothing is left must give back the original bytes, mark still first, so no
        // command left a step that moves it.
        while (ed->canUndo())
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
        QCOMPARE(ed->rawText(), bytes);
    }

    // Go to line puts the caret at the start of the line and that line at
    // the top of the editor, also when long lines above it are wrapped.
    void goToLineShowsTheLineAtTheTop_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addRow("no word wrap") << false;
        QTest::addRow("word wrap") << true;
    }
    void goToLineShowsTheLineAtTheTop()
    {
        QFETCH(bool, wrap);
        MainWindow w;
        w.resize(700, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        EditorControl *ed = w.editor();
        QString text;
        for (int i = 1; i <= 60; ++i)
            text += QStringLiteral("; line %1 ").arg(i) + QString(600, QLatin1Char('x')) + QLatin1Char('\n');
        ed->setText(text);
        ed->setSelection(0, 0);
        if (wrap)
            QVERIFY(triggerMenuItem(w, {QStringLiteral("View"), QStringLiteral("Word wrap")}));
        QCOMPARE(ed->wordWrap(), wrap);
        if (wrap)
            QTRY_VERIFY(ed->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL) > 1);
        // The handler answers "20" in place of the prompt; it is cleared before QVERIFY, since a
        // failing QVERIFY would return and leave the handler installed.
        InputBox::setHandler([](const QString &, const QString &, const QString &) { return QStringLiteral("20"); });
        const bool chosen = triggerMenuItem(w, {QStringLiteral("Search"), QStringLiteral("Go to line...")});
        InputBox::setHandler({});
        QVERIFY(chosen);
        QCOMPARE(ed->selection().start, ed->positionFromLine(19));
        QCOMPARE(ed->selection().length(), 0);
        const long top = ed->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        QCOMPARE(ed->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, top), 19L);
        QCOMPARE(ed->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, 19UL), top);
    }

    // Refresh syntax highlight (F12) colours the text and keeps what the
    // user can undo.
    void refreshKeepsTheUndoHistory()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.document()->setType(DocTypes::TypeOrchestra);
        w.editor()->setText(QStringLiteral("instr 1\n\n"));
        // An empty history leaves the typed characters as the only steps to undo.
        w.editor()->emptyUndoBuffer();
        // Position 8 is the start of the empty second line, just after "instr 1\n".
        w.editor()->setSelection(8, 8);
        w.editor()->setFocus();
        QTest::keyClicks(w.editor(), QStringLiteral("; x"));
        QTest::keyClick(w.editor(), Qt::Key_F12);
        // After typing, position 8 holds ";" and 9 the blank after it, which must now be coloured
        // as a comment.
        QCOMPARE(w.editor()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 9UL),
                 long(SyntaxHighlight::styleNumber(Colorizer::comment)));
        // The typing is undone, step by step.
        for (int step = 0; step < 3 && w.editor()->text() != QStringLiteral("instr 1\n\n"); ++step)
            QVERIFY(triggerMenuItem(w, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
        QCOMPARE(w.editor()->text(), QStringLiteral("instr 1\n\n"));
    }

    // Insert > Filename names a file below the document's folder relatively,
    // and any other file by its full path, folders that differ only in
    // letter case being other folders.
    void insertFilenameComparesPathsExactly_data()
    {
        QTest::addColumn<QString>("chosen"); // below the test's folder
        QTest::addColumn<QString>("inserted"); // "<dir>" stands for the test's folder
        QTest::addRow("beside the document") << "Song/take.wav" << "take.wav";
        QTest::addRow("below the document") << "Song/Takes/take.wav" << "Takes/take.wav";
        QTest::addRow("folder differing in letter case") << "song/take.wav" << "<dir>/song/take.wav";
    }
    void insertFilenameComparesPathsExactly()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, inserted);
        // The test uses its own folder rather than m_dir, so the folder names it compares are
        // known exactly.
        QTemporaryDir dir;
        // Both "Song" and "song" are created, so the letter-case row picks a file that really
        // exists.
        for (const char *folder : {"Song/Takes", "song"})
            QVERIFY(QDir(dir.path()).mkpath(QLatin1String(folder)));
        for (const QString &name : {QStringLiteral("Song/piece.orc"), chosen})
            QVERIFY(writeBytes(dir.filePath(name), "instr 1\nendin\n"));
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.openFile(dir.filePath(QStringLiteral("Song/piece.orc"))));
        // The handler stands in for the file dialog: it selects the row's file and accepts.
        CheckedFileDialog::setHandler([&](CheckedFileDialog &d) {
            d.selectFile(dir.filePath(chosen));
            d.accept();
        });
        w.editor()->setSelection(0, 0);
        const bool triggered = triggerMenuItem(w, {QStringLiteral("Insert"), QStringLiteral("Filename...")});
        // Cleared before QVERIFY, so a failure cannot leave the handler installed.
        CheckedFileDialog::setHandler({});
        QVERIFY(triggered);
        // "Song/Takes/take.wav" against the document in Song gives "Takes/take.wav"; the
        // letter-case row expects the full path under this folder.
        inserted.replace(QStringLiteral("<dir>"), dir.path());
        // The name is inserted at the caret, which is at the top, ahead of the file's text.
        QCOMPARE(w.editor()->text(), inserted + QStringLiteral("instr 1\nendin\n"));
    }

    // A right-click on a number opens the slider with the keyboard on it; a
    // drag shows the values in the status line; the main window taking over
    // again closes it.
    void numberSliderFromARightClick()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        EditorControl *editor = w.editor();
        editor->setText(QStringLiteral("i1 0 1 440\n"));
        editor->setSelection(0, 0);
        // Character 8 of "i1 0 1 440" is the middle digit of 440; toBytePos turns it into the
        // buffer position that Scintilla's point queries take.
        const long at = editor->toBytePos(8);
        // The offsets put the click inside the glyph rather than on its top-left edge.
        const QPoint point(int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at)) + 2,
                           int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at)) + 4);
        QTest::mouseClick(editor->viewport(), Qt::RightButton, {}, point);
        // QPointer becomes null when the slider is deleted, which the final check waits for.
        QPointer<NumberSlider> slider = w.findChild<NumberSlider *>();
        QVERIFY(slider);
        QTRY_VERIFY(slider->isVisible());
        QCOMPARE(editor->selectedText(), QStringLiteral("440"));
        QTRY_COMPARE(QApplication::focusWidget(), slider->slNum());

        // Up on the slider steps the value by one, 440 to 441, and writes it into the text at
        // once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(editor->text(), QStringLiteral("i1 0 1 441\n"));

        QSlider *thumb = slider->slNum();
        thumb->setSliderDown(true);
        // With the thumb held down, the status line reads 450 for position -450 while the text
        // keeps 441; only releasing the thumb writes 450.
        thumb->setSliderPosition(-450);
        QCOMPARE(w.statusText(), QStringLiteral("Original value: 441 - New value: 450"));
        QCOMPARE(editor->text(), QStringLiteral("i1 0 1 441\n"));
        thumb->setSliderDown(false);
        QCOMPARE(editor->text(), QStringLiteral("i1 0 1 450\n"));

        // Giving the main window back its activation must delete the slider; QTRY waits until the
        // QPointer is null.
        w.activateWindow();
        QTRY_VERIFY(!slider);
    }
};

QTEST_MAIN(tst_editing)
#include "tst_editing.moc"
