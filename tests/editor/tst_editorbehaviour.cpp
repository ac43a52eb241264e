// The editor's own behaviour: word-by-word undo, tab and block indenting,
// plain-text clipboard, line breaks of the document's convention, tab stops
// and the line queries on the editor.
#include "core/document/document.h"
#include "core/base/lineendings.h"
#include "editor/editorbehaviour.h"
#include "core/text/editorlines.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"
#include "testsettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using LineEndings::LineEnding;

namespace {

// Types keys into the editor: '\n' is Enter, '\b' Backspace, '\t' tab; any
// other character is typed as itself.
void typeKeys(QWidget *w, const QString &keys)
{
    // Characters go one click at a time and in order, so the behaviour under test receives each
    // key as its own keystroke and never one inserted string.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(w, Qt::Key_Return);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(w, Qt::Key_Tab);
        else
            QTest::keyClicks(w, QString(c));
    }
}

} // namespace

// Each test builds its own EditorControl with an EditorBehaviour on it. Settings written by a test
// go through SettingsStore after init has called TestSettings::useFresh on m_dir, and cleanup
// releases them.
class tst_editorbehaviour : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        TestSettings::useFresh(m_dir.path());
        // The clipboard is emptied before every test so that nothing one test put there can
        // satisfy another test's check.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        TestSettings::release();
    }

    void undoByWords_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("afterEachUndo");
        // Each row lists the texts seen after each undo in turn. In the Backspace row, "abc", two
        // Backspaces and "d" give "ad"; the undos then yield "a", "ab", "abc" and finally "", so
        // the word "abc" goes as one step.
        QTest::addRow("word, blank, word: the last word goes first")
            << "one two" << "one two" << QStringList{"one ", "one", ""};
        QTest::addRow("Enter ends a word")
            << "ab\ncd" << "ab\ncd" << QStringList{"ab\n", "ab", ""};
        QTest::addRow("each Backspace is a step of its own")
            << "abc\b\bd" << "ad" << QStringList{"a", "ab", "abc", ""};
        QTest::addRow("Tab ends a word")
            << "ab\tcd" << "ab\tcd" << QStringList{"ab\t", "ab", ""};
    }
    void undoByWords()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QStringList, afterEachUndo);
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        typeKeys(&ed, keys);
        QCOMPARE(ed.text(), typed);
        for (const QString &expected : afterEachUndo) {
            QVERIFY(ed.canUndo());
            ed.undo();
            QCOMPARE(ed.text(), expected);
        }
        // Once the listed texts are used up, no undo step may remain, so a row that lists too few
        // texts fails here.
        QVERIFY(!ed.canUndo());
    }

    void enterBreak_data()
    {
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("typed");
        // Enter inserts the document's break: PC gives CR LF, while both the Unix and the Mac rows
        // expect a bare LF.
        QTest::addRow("PC") << LineEnding::PC << "a\r\nb";
        QTest::addRow("UNIX stays LF-only") << LineEnding::Unix << "a\nb";
        QTest::addRow("MAC, held with LF") << LineEnding::Mac << "a\nb";
    }
    void enterBreak()
    {
        QFETCH(LineEnding, platform);
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        Document document;
        document.setLineEndings(platform);
        // Enter can only follow the document's convention once the document is attached to the
        // behaviour.
        behaviour.setDocument(&document);
        typeKeys(&ed, "a\nb");
        QTEST(ed.text(), "typed");
    }

    void tab_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("spaces"); // "TabSpaces" with "TabInsertSpaces" on; empty: off
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("resultStart");
        QTest::addColumn<int>("resultEnd");

        const int tab = Qt::Key_Tab;
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const QString four = "l1\nl2\nl3\nl4";
        // Offsets are UTF-16 positions. In "l1\nl2\nl3\nl4", offset 8 is l3's break, so three
        // lines take a tab each and the end moves by three to 11. In the next-but-one row, end 9
        // lies at l4's start, so l4 is indented too and the selection ends at 15.
        QTest::addRow("three lines up to the third's break are indented")
            << four << 0 << 8 << "" << tab << none << "\tl1\n\tl2\n\tl3\nl4" << 0 << 11;
        QTest::addRow("Shift+Tab unindents them")
            << "\tl1\n\tl2\n\tl3\nl4" << 0 << 11 << "" << tab << shift << four << 0 << 8;
        QTest::addRow("Backtab as the keyboard sends it")
            << "\tl1\n\tl2\nl3" << 0 << 7 << "" << int(Qt::Key_Backtab) << shift << "l1\nl2\nl3" << 0 << 5;
        QTest::addRow("ending at the fourth line's start takes it in")
            << four << 0 << 9 << "" << tab << none << "\tl1\n\tl2\n\tl3\n\tl4" << 0 << 15;
        QTest::addRow("a selection inside lines is widened to them")
            << four << 1 << 4 << "" << tab << none << "\tl1\n\tl2\nl3\nl4" << 0 << 7;
        QTest::addRow("a block ending with the text's last break")
            << "a\nb\n" << 0 << 4 << "" << tab << none << "\ta\n\tb\n" << 0 << 6;
        QTest::addRow("CR LF block")
            << "a\r\nb\r\nc" << 2 << 5 << "" << tab << none << "\ta\r\n\tb\r\nc" << 0 << 6;
        // The selection 1..4 is widened to both lines, and each line gains four blanks; 5 + 8 =
        // 13, and the whole text ends up selected.
        QTest::addRow("blank unit of TabSpaces")
            << "ab\ncd" << 1 << 4 << "4" << tab << none << "    ab\n    cd" << 0 << 13;
        // Only whole units of four leading blanks are removed: six blanks leave two, three blanks
        // stay, the tab line is unchanged and four blanks go entirely, for 13 characters in all.
        QTest::addRow("blank unindent removes whole units only")
            << "      a\n   b\n\tc\n    d" << 0 << 21 << "4" << tab << shift << "  a\n   b\n\tc\nd" << 0 << 13;
        // Offsets 0..3 cover "l1\n" including its break; a tab replaces it and the caret lands
        // after the tab, at 1.
        QTest::addRow("one whole line with its break is no block: a TAB replaces it")
            << "l1\nl2\n" << 0 << 3 << "" << tab << none << "\tl2\n" << 1 << 1;
        QTest::addRow("Shift+Tab on one line is a plain Tab")
            << "ab" << 1 << 1 << "" << tab << shift << "a\tb" << 2 << 2;
        // Blanks fill up to the next multiple of 8 columns: offset 0 takes 8, offset 2 takes 6 and
        // offset 7 takes 1. On the second line, column 9 (offset 8 in the line) takes a full 8, so
        // the caret goes from 10 to 18.
        QTest::addRow("blanks at column 1") << "" << 0 << 0 << "8" << tab << none << "        " << 8 << 8;
        QTest::addRow("blanks at column 3") << "ab" << 2 << 2 << "8" << tab << none << "ab      " << 8 << 8;
        QTest::addRow("blanks at column 8") << "1234567" << 7 << 7 << "8" << tab << none << "1234567 " << 8 << 8;
        QTest::addRow("blanks at column 9") << "x\n12345678" << 10 << 10 << "8" << tab << none
                                           << "x\n12345678        " << 18 << 18;
        // The selection "bcd" is removed and the blanks are counted from its start at column 2 up
        // to the next multiple of 4, which takes 3 blanks: "a   ef", with the caret at 4.
        QTest::addRow("blanks replace the selection, counted from its start")
            << "abcdef" << 1 << 4 << "4" << tab << none << "a   ef" << 4 << 4;
        // With 0 read as 8, "x" is followed by 7 blanks and the caret reaches 8.
        QTest::addRow("TabSpaces 0 is read as 8") << "x" << 1 << 1 << "0" << tab << none << "x       " << 8 << 8;
    }
    void tab()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, spaces);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        if (!spaces.isEmpty()) {
            SettingsStore::instance().write("Options", "TabInsertSpaces", "1");
            SettingsStore::instance().write("Options", "TabSpaces", spaces);
        }
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        ed.setText(text);
        ed.setSelection(selStart, selEnd);
        // Key and modifiers are held as int in the rows and cast back here.
        QTest::keyClick(&ed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(ed.text(), "result");
        const EditorControl::Range selected = ed.selection();
        QTEST(selected.start, "resultStart");
        QTEST(selected.end, "resultEnd");
        // One tab is one undo step.
        ed.undo();
        QCOMPARE(ed.text(), text);
    }

    void indentWithoutSelection()
    {
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        // The caret's line is indented even without a selection.
        ed.setText("ab\ncd");
        ed.setSelection(4, 4);
        // With only a caret on "cd", the line starting at 3 gains a tab, and afterwards the whole
        // line "\tcd" (start 3, length 3) is selected.
        behaviour.increaseIndent();
        QCOMPARE(ed.text(), QStringLiteral("ab\n\tcd"));
        QCOMPARE(ed.selection().start, 3);
        QCOMPARE(ed.selection().length(), 3);
        behaviour.decreaseIndent();
        QCOMPARE(ed.text(), QStringLiteral("ab\ncd"));
    }

    void copyAndCut_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("text");
        QTest::addRow("copy") << false << 5 << "hello" << "hello world";
        QTest::addRow("cut") << true << 5 << "hello" << " world";
        // Without a selection, neither copy nor cut touches the clipboard, so the "kept" text set
        // before the editor was made stays there.
        QTest::addRow("copy without a selection") << false << 0 << "kept" << "hello world";
        QTest::addRow("cut without a selection") << true << 0 << "kept" << "hello world";
    }
    void copyAndCut()
    {
        QFETCH(bool, cut);
        QFETCH(int, selEnd);
        QGuiApplication::clipboard()->setText("kept");
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        ed.setText("hello world");
        // Coloured text still leaves as plain text.
        ed.defineStyle(1, Qt::red, true);
        ed.setStyleRun(0, 5, 1);
        ed.setSelection(0, selEnd);
        QTest::keyClick(&ed, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        // Only text/plain may be offered; the red style run on the copied text must not add a rich
        // format.
        QCOMPARE(mime->formats(), QStringList{"text/plain"});
        QTEST(mime->text(), "clipboard");
        QTEST(ed.text(), "text");
    }

    // A column of a score selected with Ctrl and the mouse: what goes to the
    // clipboard, and what cut removes, is the column as it is shown.
    void copyAndCutColumn_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        // Columns 7 to 9 hold the frequency field 440, 550 and 660. The copied lines are joined by
        // the document's break with none after the last one, and the cut leaves the blanks on both
        // sides of the column, hence the double blank.
        const QString score = QStringLiteral("i1 0 1 440 0.5\ni1 1 1 550 0.5\ni1 2 1 660 0.5\n");
        QTest::addRow("copy") << false << LineEnding::Unix << score << "440\n550\n660" << score;
        QTest::addRow("cut") << true << LineEnding::Unix << score << "440\n550\n660"
                             << "i1 0 1  0.5\ni1 1 1  0.5\ni1 2 1  0.5\n";
        QTest::addRow("cut, PC line breaks")
            << true << LineEnding::PC << QString(score).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
            << "440\r\n550\r\n660" << "i1 0 1  0.5\r\ni1 1 1  0.5\r\ni1 2 1  0.5\r\n";
    }
    void copyAndCutColumn()
    {
        QFETCH(bool, cut);
        QFETCH(LineEnding, platform);
        QFETCH(QString, text);
        Document document;
        document.setLineEndings(platform);
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        behaviour.setDocument(&document);
        ed.setText(text);
        ed.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR,
                         ed.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 0, 7));
        ed.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                         ed.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 2, 10));
        QTest::keyClick(&ed, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        QTEST(QGuiApplication::clipboard()->text(), "clipboard");
        QTEST(ed.text(), "after");
        // Only a cut changes the text, and a single undo must restore all of it.
        if (cut) {
            ed.undo();
            QCOMPARE(ed.text(), text);
        }
    }

    void paste_data()
    {
        QTest::addColumn<LineEnding>("platform");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("text");
        QTest::addRow("replaces the selection") << LineEnding::PC << "XY" << 1 << 3 << "aXYd";
        QTest::addRow("inserts at the caret") << LineEnding::PC << "XY" << 2 << 2 << "abXYcd";
        // The pasted text mixes CR LF with a lone CR, and both become the document's LF.
        QTest::addRow("breaks become the UNIX document's")
            << LineEnding::Unix << "1\r\n2\r3" << 0 << 0 << "1\n2\n3abcd";
        QTest::addRow("breaks become the PC document's") << LineEnding::PC << "1\n2" << 0 << 0 << "1\r\n2abcd";
        // An empty row sets no text and no HTML at all, so the paste leaves both "abcd" and the
        // selection as they were.
        QTest::addRow("no text on the clipboard changes nothing") << LineEnding::PC << "" << 1 << 3 << "abcd";
    }
    void paste()
    {
        QFETCH(LineEnding, platform);
        QFETCH(QString, clipboard);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        Document document;
        document.setLineEndings(platform);
        auto *mime = new QMimeData;
        if (!clipboard.isEmpty()) {
            mime->setText(clipboard);
            // HTML is offered next to the text; the expected results contain only the plain text,
            // never "rich".
            mime->setHtml("<b>rich</b>");
        }
        QGuiApplication::clipboard()->setMimeData(mime);
        EditorControl ed;
        EditorBehaviour behaviour(&ed);
        behaviour.setDocument(&document);
        ed.setText("abcd");
        ed.setSelection(selStart, selEnd);
        QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
        QTEST(ed.text(), "text");
    }

    void setTabWidth_data()
    {
        QTest::addColumn<QString>("tabSize"); // empty: missing
        QTest::addColumn<int>("width");
        // The rows divide TabSize by four: 48 gives 12 and 16 gives 4. A missing value or 0 leaves
        // the 8 set just before.
        QTest::addRow("missing keeps the editor's") << "" << 8;
        QTest::addRow("0 keeps the editor's") << "0" << 8;
        QTest::addRow("48 dialog units") << "48" << 12;
        QTest::addRow("16 dialog units") << "16" << 4;
    }
    void setTabWidth()
    {
        QFETCH(QString, tabSize);
        if (!tabSize.isEmpty())
            SettingsStore::instance().write("Options", "TabSize", tabSize);
        EditorControl ed;
        ed.setTabWidth(8);
        EditorBehaviour::setTabWidth(&ed);
        QTEST(ed.tabWidth(), "width");
    }

    // The editor's line queries agree with the text's at every position,
    // with word wrap on or off.
    void lineQueries_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addRow("no wrap") << false;
        QTest::addRow("word wrap") << true;
    }
    void lineQueries()
    {
        QFETCH(bool, wrap);
        // The text mixes CR LF, a lone LF, an empty line and a lone CR, and it ends with a long
        // line holding a non-ASCII character, which wraps at width 80 when wrap is on.
        const QString text = "first line\r\nsecond\n\nthird\rlast words of a rather long line to wrap é";
        EditorControl ed;
        ed.resize(80, 200);
        ed.setWordWrap(wrap);
        ed.setText(text);
        // Positions run two past each end of the text, so both implementations must treat
        // out-of-range input alike.
        for (int pos = -2; pos <= text.size() + 2; ++pos) {
            QCOMPARE(EditorBehaviour::lineStart(&ed, pos), EditorLines::lineStart(text, pos));
            QCOMPARE(EditorBehaviour::lineEnd(&ed, pos), EditorLines::lineEnd(text, pos));
            QCOMPARE(EditorBehaviour::column(&ed, pos), EditorLines::column(text, pos));
        }
        // The last line has no break, so its end is the text's length.
        QCOMPARE(EditorBehaviour::lineEnd(&ed, text.size() - 1), int(text.size()));
    }
};

QTEST_MAIN(tst_editorbehaviour)
#include "tst_editorbehaviour.moc"
