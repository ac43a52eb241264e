/*
 * Tests the EditText helpers (comment stripping, blank folding, case change, changed stretch,
 * go-to parsing, separators, inserted file names) and the EditCommands that apply them to an
 * EditorControl. Settings go to a fresh temporary folder and message boxes are answered Ok and
 * recorded, so error texts can be checked. Before each test, init clears the recorded messages and
 * the "Options" section. Editor tests build their own EditorControl, set text and a selection, run
 * one command and compare text and selection; many then check that a single undo brings the text
 * back.
 */
#include "app/document/documentcontroller.h"
#include "core/base/lineendings.h"
#include "core/document/document.h"
#include "app/edit/editcommands.h"
#include "core/text/edittext.h"
#include "inputboxes.h"
#include "messageboxes.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QTemporaryDir>
#include <QtTest>

using LineEndings::LineEnding;

// m_dir holds both the fresh settings and the files the tests write, and it lives for the whole
// run so the settings folder stays valid.
class tst_editcommands : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Installed once for the run; it records every message text shown and answers each with Ok.
    MessageBoxes m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must run before anything reads SettingsStore, so that no setting comes from, or goes to,
        // the user's real settings.
        TestSettings::useFresh(m_dir.path());
        m_messages.answer = Platform::MessageAnswer::Ok;
        m_messages.install();
    }
    void init()
    {
        m_messages.clear();
        // Drops the CppComments and LineWidth values that commentCommands and
        // separatorUsesTheDocumentsLineBreak write, so the result of a test does not depend on the
        // order the tests run in.
        SettingsStore::instance().removeSection(QStringLiteral("Options"));
    }

    void codePartAndNormalizeBlanks()
    {
        QCOMPARE(EditText::codePart(QStringLiteral(";all comment")), QString());
        // The code part keeps everything before the ';', including the trailing blank.
        QCOMPARE(EditText::codePart(QStringLiteral("a1 oscil 1 ; c")), QStringLiteral("a1 oscil 1 "));
        QCOMPARE(EditText::codePart(QStringLiteral("no comment")), QStringLiteral("no comment"));
        QString text = QStringLiteral("\t  word\r\n ");
        // The text is trimmed and changed in place, as the next check on text shows; inner runs of
        // tabs and blanks shrink to one blank ("a\t   b" gives "a b").
        QCOMPARE(EditText::normalizeBlanks(text), QStringLiteral("word"));
        QCOMPARE(text, QStringLiteral("word"));
        QString two = QStringLiteral("a\t   b");
        QCOMPARE(EditText::normalizeBlanks(two), QStringLiteral("a b"));
    }

    void changeCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<EditText::Case>("to");
        QTest::addColumn<QString>("expected");
        QTest::addRow("upper") << "aBc" << EditText::Case::Upper << "ABC";
        QTest::addRow("lower") << "aBc" << EditText::Case::Lower << "abc";
        QTest::addRow("capitalize mixed words") << "hELLO wORLD" << EditText::Case::Capitalized << "Hello World";
        // A digit starts a word but has no capital, so "2ND" keeps its 2 and lowercases the rest;
        // the tab ends the word.
        QTest::addRow("word starting with a digit") << "2ND\tline" << EditText::Case::Capitalized << "2nd\tLine";
        QTest::addRow("after line break") << "a\nb" << EditText::Case::Capitalized << "A\nB";
        // NUL and VT separate words just as blanks and line breaks do.
        QTest::addRow("after NUL and VT") << QStringLiteral("a%1b\vc").arg(QChar(0)) << EditText::Case::Capitalized
                                          << QStringLiteral("A%1B\vC").arg(QChar(0));
        // '(' takes the first place of its word, so "ab" is not capitalized; '-' does not split
        // "x-y".
        QTest::addRow("punctuation does not start a word") << "(ab) x-y" << EditText::Case::Capitalized << "(ab) X-y";
    }
    void changeCase()
    {
        QFETCH(QString, text);
        QFETCH(EditText::Case, to);
        QFETCH(QString, expected);
        QCOMPARE(EditText::changeCase(text, to), expected);
        // The byte version must give the same text as the QString version for each of these
        // Latin-1 inputs.
        QCOMPARE(QString::fromLatin1(EditText::changeCaseAscii(text.toLatin1(), to)), expected);
    }

    void changedStretch_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("prefix");
        QTest::addColumn<int>("suffix");
        QTest::addRow("equal") << "abc" << "abc" << 3 << 0;
        QTest::addRow("middle") << "abXcd" << "abYYcd" << 2 << 2;
        // The suffix is counted only from what the prefix leaves: "aaa" against "aaaa" gives
        // prefix 3 and suffix 0, not 3 and 3.
        QTest::addRow("repeated letters do not overlap") << "aaa" << "aaaa" << 3 << 0;
        // U+00E9 and U+00E8 share their first UTF-8 byte.
        QTest::addRow("not inside a character") << "a\u00e9b" << "a\u00e8b" << 1 << 1;
    }
    // Lengths are counted in UTF-8 bytes. In the last row the shared lead byte of the two accented
    // letters is not counted, so the prefix is 1 and the suffix is 1.
    void changedStretch()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Starting at -1 means that a call which never writes the outputs fails the checks.
        qsizetype prefix = -1;
        qsizetype suffix = -1;
        EditText::changedStretch(before.toUtf8(), after.toUtf8(), &prefix, &suffix);
        QTEST(int(prefix), "prefix");
        QTEST(int(suffix), "suffix");
    }

    void goToTarget_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");  // 0 nothing, 1 invalid, 2 line
        QTest::addColumn<int>("target");
        QTest::addRow("+3 on line 10") << "+3" << 2 << 13;
        QTest::addRow("-3 on line 10") << "-3" << 2 << 7;
        QTest::addRow("12abc") << "12abc" << 2 << 12;
        // A fractional answer rounds half to even: 2.5 gives 2 and 3.5 gives 4.
        QTest::addRow("2.5 rounds to even") << "2.5" << 2 << 2;
        QTest::addRow("3.5 rounds to even") << "3.5" << 2 << 4;
        // Zero, with or without a sign, gives nothing rather than an error, as letters and an
        // empty answer do.
        QTest::addRow("0") << "0" << 0 << 0;
        QTest::addRow("+0") << "+0" << 0 << 0;
        QTest::addRow("letters") << "abc" << 0 << 0;
        QTest::addRow("empty") << "" << 0 << 0;
        QTest::addRow("above the count") << "21" << 1 << 0;
        QTest::addRow("before line 1") << "-10" << 1 << 0;
        // With a leading blank the answer is read as absolute -3, which is invalid.
        QTest::addRow("blank before sign is absolute") << " -3" << 1 << 0;
    }
    void goToTarget()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        int target = 0;
        const EditText::GoTo got = EditText::goToTarget(answer, 10, 20, &target);
        QCOMPARE(int(got), result);
        // The target is compared only for a line result; the test sets no rule for it otherwise.
        if (got == EditText::GoTo::Line)
            QTEST(target, "target");
    }

    void separatorText_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // The first character of the style is repeated up to the width; an empty style fills with
        // blanks.
        QTest::addRow("default") << "-" << 64 << "" << QString(64, QLatin1Char('-'));
        QTest::addRow("empty style gives blanks") << "" << 4 << "" << "    ";
        QTest::addRow("first character only") << "=+" << 3 << "" << "===";
        // The label with one blank on each side takes 8 of the 64 columns, leaving 28 dashes on
        // each side.
        QTest::addRow("labelled") << "-" << 64 << "Reverb"
                                  << QString(28, QLatin1Char('-')) + " Reverb " + QString(28, QLatin1Char('-'));
        // Width 8 leaves no room for fill around " abcdef ", yet three stars still go on each
        // side.
        QTest::addRow("long label") << "*" << 8 << "abcdef" << "*** abcdef ***";
    }
    void separatorText()
    {
        QFETCH(QString, style);
        QFETCH(int, width);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(EditText::separatorText(style, width, label), expected);
    }

    void insertedFileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        // A chosen file inside the document's folder is written relative to it.
        QTest::addRow("own folder") << "/w/p" << "/w/p/a.sco" << "a.sco";
        QTest::addRow("subfolder") << "/w/p" << "/w/p/sub/a.sco" << "sub/a.sco";
        // The folder part is matched with its letter case, so "/w/P" does not hold "/w/p/a.sco"
        // and the path stays absolute; below the folder, the subfolder's own case is kept.
        QTest::addRow("folder differing in letter case") << "/w/P" << "/w/p/a.sco" << "/w/p/a.sco";
        QTest::addRow("subfolder differing in letter case") << "/w/p" << "/w/p/Sub/a.sco" << "Sub/a.sco";
        QTest::addRow("parent differing in letter case") << "/data/Song" << "/data/song/a.wav" << "/data/song/a.wav";
        // "/w/p2" only starts with the same letters and is not inside "/w/p", so its path stays
        // absolute.
        QTest::addRow("sibling with same prefix") << "/w/p" << "/w/p2/a.sco" << "/w/p2/a.sco";
        // With no folder (an untitled document) the path stays absolute, with its backslashes
        // turned into slashes.
        QTest::addRow("untitled") << "" << "C:\\x\\a.sco" << "C:/x/a.sco";
    }
    void insertedFileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(EditText::insertedFileName(folder, chosen), expected);
    }

    void insertFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("inc.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("xyz");
        file.close();
        EditorControl editor;
        editor.setText(QStringLiteral("a[sel]b"));
        // Positions 1 to 6 select "[sel]".
        editor.setSelection(1, 6);
        // The path comes wrapped in double quotes; the file's text replaces the selection and is
        // left selected.
        QVERIFY(EditCommands::insertFile(&editor, QLatin1Char('"') + path + QLatin1Char('"')));
        QCOMPARE(editor.text(), QStringLiteral("axyzb"));
        QCOMPARE(editor.selectedText(), QStringLiteral("xyz"));
        QVERIFY(m_messages.isEmpty());
    }

    void insertUnreadableFileKeepsSelection()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("a[sel]b"));
        editor.setSelection(1, 6);
        const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
        // A missing file returns false, leaves text and selection as they were, and shows exactly
        // one message naming the path.
        QVERIFY(!EditCommands::insertFile(&editor, missing));
        QCOMPARE(editor.text(), QStringLiteral("a[sel]b"));
        QCOMPARE(editor.selectedText(), QStringLiteral("[sel]"));
        QCOMPARE(m_messages.count(), 1);
        QVERIFY(m_messages.texts().at(0).startsWith(QStringLiteral("Cannot insert ") + missing + QStringLiteral(".\n\n")));
    }

    void commentCommands()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("abc"));
        editor.setSelection(1, 1);
        // With an empty selection a ';' goes in at the cursor and the cursor moves past it, from 1
        // to 2.
        EditCommands::comment(&editor);
        QCOMPARE(editor.text(), QStringLiteral("a;bc"));
        QCOMPARE(editor.selection().start, 2);

        editor.setText(QStringLiteral("a\nb\nc"));
        editor.setSelection(0, 4);
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("CppComments"), QStringLiteral("1"));
        EditCommands::comment(&editor);
        QCOMPARE(editor.text(), QStringLiteral("/*a\nb\n*/c"));
        QCOMPARE(editor.selectedText(), QStringLiteral("/*a\nb\n*/"));

        // Uncomment takes the block markers away and leaves the original lines selected.
        EditCommands::uncomment(&editor);
        QCOMPARE(editor.text(), QStringLiteral("a\nb\nc"));
        QCOMPARE(editor.selectedText(), QStringLiteral("a\nb\n"));
    }

    void removeCommentsWholeDocument()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("a ;x\n;y\nb /*z*/"));
        editor.setSelection(5, 5);
        QString lastStatus = QStringLiteral("unset");
        QStringList statuses;
        int changes = 0;
        // Exactly one contentChanged must come, and only after the rewrite has ended.
        connect(&editor, &EditorControl::contentChanged, this, [&] {
            ++changes;
            QVERIFY(!editor.isRewriting());
        });
        // The status sink receives the progress text and then an empty string that clears it.
        EditCommands::removeComments(&editor, [&](const QString &s) { statuses << s; });
        // With an empty selection the whole text is processed: a line holding only a comment goes
        // with its line break, and the block comment goes too; the cursor ends at 0.
        QCOMPARE(editor.text(), QStringLiteral("a \nb "));
        QCOMPARE(editor.selection().start, 0);
        QCOMPARE(editor.selection().length(), 0);
        QCOMPARE(changes, 1);
        QCOMPARE(statuses, QStringList({QStringLiteral("Removing comments..."), QString()}));
    }

    void changeCaseWithoutSelectionConvertsAll()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("ab\ncd"));
        // An empty selection makes the whole text change case, and the whole text is left
        // selected.
        editor.setSelection(2, 2);
        EditCommands::changeCaseCommand(&editor, EditText::Case::Upper);
        QCOMPARE(editor.text(), QStringLiteral("AB\nCD"));
        QCOMPARE(editor.selectedText(), QStringLiteral("AB\nCD"));
        editor.undo();
        QCOMPARE(editor.text(), QStringLiteral("ab\ncd"));
    }

    void changeCaseOfSelectionBeyondAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("ASCII") << "xx ab cd xx";
        QTest::addRow("beyond ASCII") << "\u00e9x ab cd xx";
    }
    void changeCaseOfSelectionBeyondAscii()
    {
        QFETCH(QString, text);
        EditorControl editor;
        editor.setText(text);
        // Positions 3 to 8 select "ab cd" in both rows, although 'é' takes two bytes in UTF-8, and
        // the start stays 3 after the change.
        editor.setSelection(3, 8);
        EditCommands::changeCaseCommand(&editor, EditText::Case::Capitalized);
        QCOMPARE(editor.text(), QString(text).replace(QStringLiteral("ab cd"), QStringLiteral("Ab Cd")));
        QCOMPARE(editor.selectedText(), QStringLiteral("Ab Cd"));
        QCOMPARE(editor.selection().start, 3);
        editor.undo();
        QCOMPARE(editor.text(), text);
    }

    // A column of a score selected with Ctrl and the mouse: the commands
    // read the text from its first corner to its last and write back over
    // that same text, so no line of the score is doubled or lost.
    void commandsOnColumnSelection_data()
    {
        // Command codes follow the switch below: 0 uncomment, 1 comment, 2 remove comments, any
        // other value upper case.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("expected");
        // No line of the column begins with a ";": the comments after code stay.
        QTest::addRow("uncomment") << 0 << "i1 0 1 440 ;\u00e9\ni2 0 1 550 ;b\ni3 0 1 660 ;c\n";
        // The ';' goes in at the first corner on the first line and at the start of each later
        // line.
        QTest::addRow("comment") << 1 << "i1 0 1 ;440 ;\u00e9\n;i2 0 1 550 ;b\n;i3 0 1 660 ;c\n";
        // Only comments within the stretch go: ";é" and ";b" are removed, while ";c" lies past
        // column 10 of the third line and stays.
        QTest::addRow("remove comments") << 2 << "i1 0 1 440 \ni2 0 1 550 \ni3 0 1 660 ;c\n";
        // Only the stretch changes case: "i1" before the first corner and ";c" after the last keep
        // their case.
        QTest::addRow("upper case") << 3 << "i1 0 1 440 ;\u00c9\nI2 0 1 550 ;B\nI3 0 1 660 ;c\n";
    }
    void commandsOnColumnSelection()
    {
        QFETCH(int, command);
        QFETCH(QString, expected);
        const QString score = QStringLiteral("i1 0 1 440 ;\u00e9\ni2 0 1 550 ;b\ni3 0 1 660 ;c\n");
        EditorControl editor;
        editor.setText(score);
        // From column 7 of the first line to column 10 of the third.
        editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR,
                             editor.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 0, 7));
        editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                             editor.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 2, 10));
        // The selected text runs from the first corner to the last, not just the rectangle's
        // columns.
        QCOMPARE(editor.selectedText(), QStringLiteral("440 ;\u00e9\ni2 0 1 550 ;b\ni3 0 1 660"));
        switch (command) {
        case 0: EditCommands::uncomment(&editor); break;
        case 1: EditCommands::comment(&editor); break;
        case 2: EditCommands::removeComments(&editor, {}); break;
        default: EditCommands::changeCaseCommand(&editor, EditText::Case::Upper); break;
        }
        QCOMPARE(editor.text(), expected);
        // A single undo must restore the score for every command.
        editor.undo();
        QCOMPARE(editor.text(), score);
    }

    void separatorUsesTheDocumentsLineBreak_data()
    {
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("PC") << LineEnding::PC << "a\r\nb" << "a\r\n;---\r\nb";
        QTest::addRow("UNIX") << LineEnding::Unix << "a\nb" << "a\n;---\nb";
        // A MAC text is held with LF breaks (its CRs are turned into LF on load).
        QTest::addRow("MAC") << LineEnding::Mac << "a\nb" << "a\n;---\nb";
        // With no line break after the cursor, the separator follows "a" directly and ends with a
        // break of its own.
        QTest::addRow("last line without break") << LineEnding::Unix << "a" << "a;---\n";
    }
    void separatorUsesTheDocumentsLineBreak()
    {
        QFETCH(LineEnding, platform);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // LineWidth 3 makes the separator ";---".
        SettingsStore::instance().write(QStringLiteral("Options"), QStringLiteral("LineWidth"), QStringLiteral("3"));
        EditorControl editor;
        editor.setText(text);
        editor.setSelection(1, 1);
        // The line ending passed in decides the break used: "\r\n" for PC, "\n" for the others.
        EditCommands::insertSeparator(&editor, 0, false, platform);
        QCOMPARE(editor.text(), expected);
    }

    void goToLineReportsInvalid()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("1\n2\n3"));
        QString status;
        InputBoxes inputs;
        inputs.answers = {QStringLiteral("9"), QStringLiteral("3")};
        inputs.install();
        EditCommands::goToLine(&editor, [&](const QString &s) { status = s; });
        QCOMPARE(status, QStringLiteral("Invalid line number."));
        EditCommands::goToLine(&editor, [&](const QString &s) { status = s; });
        // Uninstalled here so that answers left in the queue cannot reach later tests.
        InputBoxes::uninstall();
        QCOMPARE(editor.selection().start, 4);
    }

    void fontSizeKeepsModifiedFlag()
    {
        EditorControl editor;
        editor.setText(QStringLiteral("abc"));
        Document document;
        // The controller ties the document to the editor, so a change of font size must not mark
        // the document modified.
        DocumentController controller(&document, &editor, nullptr);
        const double before = editor.defaultFontSize();
        EditCommands::increaseFontSize(&editor);
        QVERIFY(editor.defaultFontSize() > before);
        QVERIFY(!document.isModified());
    }
};

QTEST_MAIN(tst_editcommands)
#include "tst_editcommands.moc"
