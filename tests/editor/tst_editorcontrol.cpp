// The document editor: positions, selection, lines, find, undo groups,
// change events, raw text, styles, drag and drop, printing, accessibility.
#include "editor/editoraccessible.h"
#include "editor/editorcontrol.h"
#include "core/text/editorpositions.h"
#include "needs.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Line arithmetic done on the QString itself: a line ends after CR LF, LF or
// a lone CR.
QList<int> lineStarts(const QString &t)
{
    QList<int> starts{0};
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('\r')) {
            // A CR followed by LF is one terminator; stepping over the LF here keeps it from
            // pushing a second, empty line start.
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\n'))
                ++i;
            starts << i + 1;
        } else if (t.at(i) == QLatin1Char('\n')) {
            starts << i + 1;
        }
    }
    return starts;
}

int lineOf(const QList<int> &starts, int pos)
{
    return int(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

int lengthOfLine(const QString &t, const QList<int> &starts, int line)
{
    int end = line + 1 < starts.size() ? starts.at(line + 1) : int(t.size());
    // The end > start checks keep an empty line from looking at the character before its own
    // start.
    if (end > starts.at(line) && t.at(end - 1) == QLatin1Char('\n'))
        --end;
    if (end > starts.at(line) && t.at(end - 1) == QLatin1Char('\r'))
        --end;
    return end - starts.at(line);
}

// A position between the halves of a surrogate pair means its character.
int snapped(const QString &t, int pos)
{
    // The editor's results are expected to land on the start of the pair. In "a\U0001F600b",
    // position 2 sits between the halves and snaps to 1; positions 0, 1, 3 and 4 stay as they are.
    if (pos > 0 && pos < t.size() && t.at(pos).isLowSurrogate() && t.at(pos - 1).isHighSurrogate())
        return pos - 1;
    return pos;
}

// Puts t into the editor, either at once or by three edits out of order, so
// that the editor's idea of the text's make-up has to follow edits.
void fill(EditorControl &ed, const QString &t, bool byEditing)
{
    if (!byEditing) {
        ed.setText(t);
        return;
    }
    // The cuts fall at one and two thirds of the length, for example 3 and 6 for ten characters.
    // They are snapped so that no piece splits a surrogate pair.
    int a = int(t.size()) / 3;
    int b = 2 * int(t.size()) / 3;
    a = snapped(t, a);
    b = snapped(t, b);
    // The tail goes in first, replacing the whole seed, since end -1 selects to the end. Then the
    // head goes in before it at 0. Last, the middle goes in at a, which is now the boundary
    // between head and tail. The result reads head, middle, tail.
    ed.setText(QStringLiteral("seed"));
    ed.setSelection(0, -1);
    ed.replaceSelectedText(t.mid(b));
    ed.setSelection(0, 0);
    ed.replaceSelectedText(t.left(a));
    ed.setSelection(a, a);
    ed.replaceSelectedText(t.mid(a, b - a));
}

QByteArray pdfOf(EditorControl &ed, bool selectionOnly, const QString &path)
{
    // The editor prints into a PDF file that is then read back. An empty array stands for a failed
    // print or an unreadable file, and pdfPageCount counts that as zero pages.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    if (!ed.print(&printer, selectionOnly))
        return QByteArray();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

int pdfPageCount(const QByteArray &pdf)
{
    int count = 0;
    qsizetype from = 0;
    const QByteArray key("/Type /Page");
    // Each "/Type /Page" is counted unless an 's' follows, so the page tree's "/Type /Pages"
    // entries are left out. The search moves on past the key each time, so a match is never
    // counted twice.
    while ((from = pdf.indexOf(key, from)) >= 0) {
        from += key.size();
        if (from >= pdf.size() || pdf.at(from) != 's')
            ++count;
    }
    return count;
}

// What assistive technology was told, captured by an update handler.
QStringList g_accessibleEvents;

void recordAccessibleEvent(QAccessibleEvent *event)
{
    // Only insertions, removals and caret moves are logged, one string each, so the whole sequence
    // can be compared against a list. Each cast relies on the event's type naming its class.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        g_accessibleEvents
            << QStringLiteral("insert %1 %2").arg(e->changePosition()).arg(e->textInserted());
        break;
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        g_accessibleEvents
            << QStringLiteral("remove %1 %2").arg(e->changePosition()).arg(e->textRemoved());
        break;
    }
    case QAccessible::TextCaretMoved:
        g_accessibleEvents
            << QStringLiteral("caret %1")
                   .arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        break;
    default:
        break;
    }
}

// Stands for the main window: takes every drag the editor leaves alone.
class DropSink : public QWidget
{
public:
    // Counts the drag-enter events that reach the window; drag() reads it to see whether the
    // editor passed a drag on.
    int enters = 0;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        ++enters;
        // Accepting every drag means a drag the editor refuses still ends up accepted, so the test
        // can look at acceptance the same way in every row.
        e->acceptProposedAction();
    }
};

// events_data stores these as ints in its table, and events() switches on them. Each one is a
// single way of changing the text, the selection or the styling.
enum Action {
    TypeOne,
    TypeThree,
    Backspace,
    TypeOverSelection,
    PasteOverSelection,
    Undo,
    Redo,
    ReplaceSelectedText,
    SetText,
    SetRawText,
    SetSelection,
    StyleRun,
    Find,
    QsciMethod,
};

} // namespace

// Each test that has a _data twin runs once for every row that twin adds; the others run once.
class tst_editorcontrol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void positions_data();
    void positions();
    void linesOutsideTheText();
    void rawTextRoundTrip();
    void find_data();
    void find();
    void undoGroups_data();
    void undoGroups();
    void events_data();
    void events();
    void selectionLength_data();
    void selectionLength();
    void styleRunsUseCharacterPositions();
    void stylesAsSeenEndAsEveryByteWritten_data();
    void stylesAsSeenEndAsEveryByteWritten();
    void fontChangeKeepsDefinedStyles();
    void genericMonospaceIsTheDesktopsFace_data();
    void genericMonospaceIsTheDesktopsFace();
    void coloursOutlastDisabling();
    void positionAt();
    void drag_data();
    void drag();
    void pressInsideSelection_data();
    void pressInsideSelection();
    void print();
    void accessibleInterface();
    void accessibleEvents();
    void wordChars_data();
    void wordChars();
};

void tst_editorcontrol::positions_data()
{
    // Each text is tried when set at once and, unless it is empty, when built by out-of-order
    // edits. The texts mix the three kinds of line end with accents (two UTF-8 bytes) and emoji
    // (four bytes, and a surrogate pair in a QString).
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byEditing");
    const QList<QPair<const char *, QString>> texts = {
        {"empty", QString()},
        {"ASCII", QStringLiteral("i1 0 1\tf1 ; a note")},
        {"CR LF", QStringLiteral("one\r\ntwo\r\n\r\nthree\r\n")},
        {"LF", QStringLiteral("one\ntwo\n\nthree")},
        {"lone CR", QStringLiteral("one\rtwo\r\rthree\r")},
        {"accents", QStringLiteral("caf\u00e9 \u00fcber\nna\u00efve \u00e9")},
        {"emoji", QStringLiteral("a\U0001F600b\n\U0001F600\r\n\U0001F600\U0001F600")},
        {"mixed", QStringLiteral("\u00e9\r\n\U0001F600x\r\u00fc\n\r\nend\u00e9")},
    };
    for (const auto &[name, text] : texts) {
        QTest::addRow("%s, set", name) << text << false;
        if (!text.isEmpty())
            QTest::addRow("%s, edited", name) << text << true;
    }
}

void tst_editorcontrol::positions()
{
    QFETCH(QString, text);
    QFETCH(bool, byEditing);
    EditorControl ed;
    fill(ed, text, byEditing);

    QCOMPARE(ed.text(), text);
    // rawText is the UTF-8 form, while textLength counts UTF-16 units, so positions throughout
    // this API are QString indices.
    QCOMPARE(ed.rawText(), text.toUtf8());
    QCOMPARE(ed.textLength(), text.size());

    const QList<int> starts = lineStarts(text);
    QCOMPARE(ed.lineCount(), starts.size());
    for (int line = 0; line < starts.size(); ++line)
        QCOMPARE(ed.positionFromLine(line), starts.at(line));
    // The line one past the last has no start and gives -1.
    QCOMPARE(ed.positionFromLine(int(starts.size())), -1);

    const int n = int(text.size());
    // The loop includes n, the end position, which lies on the last line.
    for (int pos = 0; pos <= n; ++pos) {
        const int line = lineOf(starts, pos);
        QCOMPARE(ed.lineAt(pos), line);
        QCOMPARE(ed.lineLength(line), lengthOfLine(text, starts, line));
        // A character position turned into a byte position and back comes out the same, except for
        // a position inside a surrogate pair, which comes back as the pair's start.
        QCOMPARE(ed.toCharPos(ed.toBytePos(pos)), snapped(text, pos));
    }
    // Past the end counts as the end.
    QCOMPARE(ed.lineAt(n + 5), lineOf(starts, n));

    // Every pair a <= b is tried, including ends inside surrogate pairs. Both ends snap on their
    // own, and the selection, its length, selectedText and textRange all have to agree with the
    // snapped span.
    for (int a = 0; a <= n; ++a) {
        for (int b = a; b <= n; ++b) {
            ed.setSelection(a, b);
            const int sa = snapped(text, a);
            const int sb = snapped(text, b);
            const EditorControl::Range selected = ed.selection();
            QCOMPARE(selected.start, sa);
            QCOMPARE(selected.end, sb);
            QCOMPARE(selected.length(), sb - sa);
            QCOMPARE(ed.selectedText(), text.mid(sa, sb - sa));
            QCOMPARE(ed.textRange(a, b), text.mid(sa, sb - sa));
        }
    }

    // An end of -1 selects up to the end of the text, from 0 and also from a later start.
    ed.setSelection(0, -1);
    QCOMPARE(ed.selectedText(), text);
    ed.setSelection(1, -1);
    QCOMPARE(ed.selection().end, n);
}

void tst_editorcontrol::linesOutsideTheText()
{
    // A position outside the text counts as its nearest end; a line outside
    // it has no start and no length.
    EditorControl ed;
    ed.setText(QStringLiteral("\u00e9a\r\nsecond line\nx"));
    ed.setSelection(8, 8);
    const int caretLine = ed.lineAt(ed.selection().start);
    QCOMPARE(caretLine, 1);
    QCOMPARE(ed.positionFromLine(caretLine), 4);
    QCOMPARE(ed.lineLength(caretLine), 11);
    QCOMPARE(ed.lineAt(-1), 0);
    QCOMPARE(ed.lineAt(100), 2);
    QCOMPARE(ed.positionFromLine(-1), -1);
    QCOMPARE(ed.positionFromLine(3), -1);
    QCOMPARE(ed.lineLength(-1), 0);
    QCOMPARE(ed.lineLength(3), 0);
}

void tst_editorcontrol::rawTextRoundTrip()
{
    EditorControl ed;
    QSignalSpy changes(&ed, &EditorControl::contentChanged);
    // The leading bytes hold CR LF, a LF and a lone CR (the CR before the first appended "i1").
    // The 2000 appended lines make a text of tens of kilobytes.
    QByteArray bytes = QStringLiteral("i1 0 1 ; \u00e9\r\nf1 \U0001F600\n\r").toUtf8();
    for (int i = 0; i < 2000; ++i)
        bytes += "i1 " + QByteArray::number(i) + " 0.5 440\n";
    ed.setRawText(bytes);
    QCOMPARE(ed.rawText(), bytes);
    QCOMPARE(ed.text(), QString::fromUtf8(bytes));
    QCOMPARE(ed.textLength(), QString::fromUtf8(bytes).size());
    // The whole load is reported as one content change. It leaves the caret at the start and adds
    // no undo step.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(ed.selection().start, 0);
    QVERIFY(!ed.canUndo()); // a load, not an edit

    // Empty bytes clear the text altogether.
    ed.setRawText(QByteArray());
    QCOMPARE(ed.rawText(), QByteArray());
    QCOMPARE(ed.text(), QString());
}

void tst_editorcontrol::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("start");
    QTest::addColumn<EditorControl::FindFlags>("flags");
    QTest::addColumn<int>("expected");

    // A default-constructed FindFlags has no flag set, so the search is case-blind and matches
    // parts of words.
    const EditorControl::FindFlags none;
    const EditorControl::FindFlags wholeWords = EditorControl::FindFlag::WholeWords;
    const EditorControl::FindFlags matchCase = EditorControl::FindFlag::MatchCase;
    const QString t = QStringLiteral("oscili Oscil oscil_x oscil");
    // start is a character position and expected is the match's start, or -1 for none. With whole
    // words, "oscili" at 0 and "oscil_x" at 13 do not count, because a letter and an underscore
    // are word characters. That leaves 7 in a case-blind search and 21 with case matched as well.
    QTest::addRow("part of a word") << t << "oscil" << 0 << none << 0;
    QTest::addRow("from a later start") << t << "oscil" << 1 << none << 7;
    QTest::addRow("whole word ignores case") << t << "oscil" << 0 << wholeWords << 7;
    QTest::addRow("underscore joins words") << t << "oscil" << 8 << wholeWords << 21;
    QTest::addRow("match case") << t << "Oscil" << 0 << matchCase << 7;
    QTest::addRow("whole word and match case") << t << "oscil" << 0 << (wholeWords | matchCase) << 21;
    QTest::addRow("not found") << t << "xyz" << 0 << none << -1;
    QTest::addRow("match case not found") << t << "OSCIL" << 0 << matchCase << -1;
    // The search only finds matches that begin at or after start, and 22 lies inside the last
    // "oscil", which begins at 21.
    QTest::addRow("start past the match") << t << "oscil" << 22 << none << -1;
    QTest::addRow("start beyond the text") << t << "oscil" << 100 << none << -1;
    QTest::addRow("empty search text") << t << "" << 0 << none << -1;
    QTest::addRow("digits are word characters") << "i10 i1"
                                                << "i1" << 0 << wholeWords << 4;
    // é takes one position, the emoji two and the blank one, so "oscil" begins at 4. In "é ab é
    // ab" the second "ab" begins at 7.
    QTest::addRow("position after non-ASCII") << "\u00e9\U0001F600 oscil"
                                              << "oscil" << 0 << none << 4;
    QTest::addRow("start after non-ASCII") << "\u00e9 ab \u00e9 ab"
                                           << "ab" << 3 << none << 7;
    QTest::addRow("non-ASCII ignoring case") << "x \u00e9t\u00e9 \u00c9T\u00c9"
                                             << "\u00c9t\u00e9" << 0 << none << 2;
    // "ÉTÉS" is four letters, so its first three are no whole word, and the case-blind match is
    // "été" at 5. In the row below, the emoji takes 0 and 1 and é sits at 3, so a search from 4
    // finds É at 5.
    QTest::addRow("non-ASCII ignoring case, whole word") << "\u00c9T\u00c9S \u00e9t\u00e9"
                                                         << "\u00c9t\u00e9" << 0 << wholeWords << 5;
    QTest::addRow("non-ASCII ignoring case, after non-ASCII start") << "\U0001F600 \u00e9 \u00c9"
                                                                    << "\u00e9" << 4 << none << 5;
    QTest::addRow("non-ASCII letters are word characters") << "\u00e9ab ab"
                                                           << "ab" << 0 << wholeWords << 4;
    // Punctuation forms words of its own, made of runs of punctuation. The "." in ".." is no whole
    // word, so the first lone "." at 7 is found, and "=" inside "==" is never found. A bracket or
    // guillemet beside letters ends the word, so "in" is found at 1.
    QTest::addRow("a run of punctuation is one word") << "x .. y . z"
                                                      << "." << 0 << wholeWords << 7;
    QTest::addRow("= is no whole word inside ==") << "a == b"
                                                  << "=" << 0 << wholeWords << -1;
    QTest::addRow("the whole run of punctuation") << "x .. y"
                                                  << ".." << 0 << wholeWords << 2;
    QTest::addRow("punctuation beside a word") << "(in)"
                                               << "in" << 0 << wholeWords << 1;
    QTest::addRow("non-ASCII punctuation beside a word") << "\u00abin\u00bb"
                                                         << "in" << 0 << wholeWords << 1;
}

void tst_editorcontrol::find()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, start);
    QFETCH(EditorControl::FindFlags, flags);
    QFETCH(int, expected);
    EditorControl ed;
    ed.setText(text);
    // A selection made before the search shows that a hit selects the match, while a miss leaves
    // the old selection alone.
    ed.setSelection(1, 2);
    QCOMPARE(ed.find(needle, start, flags), expected);
    if (expected >= 0) {
        QCOMPARE(ed.selection().start, expected);
        // In every row that has a hit, the match is as long as the needle in code units,
        // case-blind matches included.
        QCOMPARE(ed.selection().length(), needle.size());
    } else {
        QCOMPARE(ed.selection().start, 1);
        QCOMPARE(ed.selection().length(), 1);
    }
}

void tst_editorcontrol::undoGroups_data()
{
    QTest::addColumn<bool>("stop");
    // afterEachUndo lists the text after each successive undo; a single entry means all the typing
    // was one step.
    QTest::addColumn<QStringList>("afterEachUndo");
    QTest::addRow("typing is one step") << false << QStringList{QString()};
    QTest::addRow("endUndoGroup splits it")
        << true << QStringList{QStringLiteral("one"), QString()};
}

void tst_editorcontrol::undoGroups()
{
    QFETCH(bool, stop);
    QFETCH(QStringList, afterEachUndo);
    EditorControl ed;
    QCOMPARE(ed.undoText(), QString());
    // Typed characters merge into one step unless endUndoGroup is called between them, and each
    // step is labelled "Typing".
    QTest::keyClicks(&ed, QStringLiteral("one"));
    if (stop)
        ed.endUndoGroup();
    QTest::keyClicks(&ed, QStringLiteral(" two"));
    QCOMPARE(ed.text(), QStringLiteral("one two"));
    QCOMPARE(ed.undoText(), QStringLiteral("Typing"));
    for (const QString &expected : afterEachUndo) {
        QVERIFY(ed.canUndo());
        ed.undo();
        QCOMPARE(ed.text(), expected);
    }
    QVERIFY(!ed.canUndo());
    QVERIFY(ed.canRedo());
    QCOMPARE(ed.redoText(), QStringLiteral("Typing"));
    // Redoing everything brings back the full text, with the caret at its end, where the "!" then
    // goes in.
    while (ed.canRedo())
        ed.redo();
    QCOMPARE(ed.text(), QStringLiteral("one two"));

    // A program edit is a step of its own, also against typing that follows.
    ed.replaceSelectedText(QStringLiteral("!"));
    QTest::keyClicks(&ed, QStringLiteral("ab"));
    // The first undo removes only the typed "ab" and the second only the "!", so neither step
    // merged into the other.
    ed.undo();
    QCOMPARE(ed.text(), QStringLiteral("one two!"));
    ed.undo();
    QCOMPARE(ed.text(), QStringLiteral("one two"));

    // emptyUndoBuffer clears both the undo and the redo side.
    ed.emptyUndoBuffer();
    QVERIFY(!ed.canUndo());
    QVERIFY(!ed.canRedo());
}

void tst_editorcontrol::events_data()
{
    QTest::addColumn<int>("action");
    // changes is the number of contentChanged signals and selChanges the number of caretMoved
    // signals. Three typed characters count as three changes, each reported on its own. Selecting
    // or finding moves the caret without changing the text, and a style run does neither.
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("selChanges");
    QTest::addColumn<QString>("finalText");
    // Start: "hello world", "world" selected, caret at its end.
    QTest::addRow("typing a character") << int(TypeOne) << 1 << 1 << "hello x";
    QTest::addRow("typing three characters") << int(TypeThree) << 3 << 3 << "hello xyz";
    QTest::addRow("backspace") << int(Backspace) << 1 << 1 << "hello ";
    QTest::addRow("typing over the selection") << int(TypeOverSelection) << 1 << 1 << "hello X";
    QTest::addRow("paste over the selection")
        << int(PasteOverSelection) << 1 << 1 << "hello pasted";
    QTest::addRow("undo") << int(Undo) << 1 << 1 << "hello world";
    QTest::addRow("redo") << int(Redo) << 1 << 1 << "hello x";
    QTest::addRow("replaceSelectedText") << int(ReplaceSelectedText) << 1 << 1 << "hello there";
    QTest::addRow("setText") << int(SetText) << 1 << 1 << "new";
    QTest::addRow("setRawText") << int(SetRawText) << 1 << 1 << "raw";
    QTest::addRow("setSelection") << int(SetSelection) << 0 << 1 << "hello world";
    QTest::addRow("style run") << int(StyleRun) << 0 << 0 << "hello world";
    QTest::addRow("find") << int(Find) << 0 << 1 << "hello world";
    // The calls go straight to the base class, past the editor's own methods, yet the change still
    // has to be reported once, by the event loop.
    QTest::addRow("QsciScintilla method, reported from the event loop")
        << int(QsciMethod) << 1 << 1 << "hello worldQ";
}

void tst_editorcontrol::events()
{
    QFETCH(int, action);
    QFETCH(int, changes);
    QFETCH(int, selChanges);
    QFETCH(QString, finalText);

    EditorControl ed;
    ed.setText(QStringLiteral("hello world"));
    ed.setSelection(6, 11);
    // For Undo, typing "x" over the selected "world" gives "hello x", and the caret is then moved
    // so that the undo alone has to restore "hello world". For Redo, the same "x" is typed and
    // undone so that a redo can put it back.
    if (action == Undo) {
        QTest::keyClicks(&ed, QStringLiteral("x"));
        ed.setSelection(0, 0);
    } else if (action == Redo) {
        QTest::keyClicks(&ed, QStringLiteral("x"));
        ed.undo();
    }
    // Lets any report due from the setup arrive before the listeners connect, so that it is not
    // counted.
    QCoreApplication::processEvents();

    QStringList textAtChange;
    // The text is recorded inside each contentChanged handler, which shows whether the signal
    // comes after the change or before it.
    connect(&ed, &EditorControl::contentChanged, this, [&] {
        textAtChange << ed.text();
    });
    QSignalSpy sel(&ed, &EditorControl::caretMoved);

    switch (action) {
    case TypeOne:
        // The backspace first removes the selected "world". The records are then cleared, so only
        // the typing is counted.
        QTest::keyClick(&ed, Qt::Key_Backspace);
        textAtChange.clear();
        sel.clear();
        QTest::keyClicks(&ed, QStringLiteral("x"));
        break;
    case TypeThree:
        QTest::keyClick(&ed, Qt::Key_Backspace);
        textAtChange.clear();
        sel.clear();
        QTest::keyClicks(&ed, QStringLiteral("xyz"));
        break;
    case Backspace:
        QTest::keyClick(&ed, Qt::Key_Backspace);
        break;
    case TypeOverSelection:
        QTest::keyClicks(&ed, QStringLiteral("X"));
        break;
    case PasteOverSelection:
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
        break;
    case Undo:
        ed.undo();
        break;
    case Redo:
        ed.redo();
        break;
    case ReplaceSelectedText:
        ed.replaceSelectedText(QStringLiteral("there"));
        break;
    case SetText:
        ed.setText(QStringLiteral("new"));
        break;
    case SetRawText:
        ed.setRawText("raw");
        break;
    case SetSelection:
        ed.setSelection(1, 3);
        break;
    case StyleRun:
        ed.defineStyle(1, Qt::red, true);
        ed.setStyleRun(0, 5, 1);
        break;
    case Find:
        ed.find(QStringLiteral("hello"), 0, {});
        break;
    case QsciMethod:
        // The qualified calls reach QsciScintilla's own versions directly.
        ed.QsciScintilla::append(QStringLiteral("Q"));
        ed.QsciScintilla::setCursorPosition(0, 0);
        // Nothing has been reported yet; the report comes only once the event loop runs.
        QCOMPARE(textAtChange.size(), 0);
        QCoreApplication::processEvents();
        break;
    }

    QCOMPARE(ed.text(), finalText);
    QCOMPARE(textAtChange.size(), changes);
    if (changes > 0)
        QCOMPARE(textAtChange.last(), finalText); // emitted after the change
    QCOMPARE(sel.count(), selChanges);
    QCoreApplication::processEvents(); // nothing more arrives later
    QCOMPARE(textAtChange.size(), changes);
    QCOMPARE(sel.count(), selChanges);
}

void tst_editorcontrol::selectionLength_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("expected");
    QTest::addRow("empty") << 2 << 2 << 0;
    QTest::addRow("one character") << 2 << 3 << 1;
    QTest::addRow("several") << 2 << 5 << 3;
}

void tst_editorcontrol::selectionLength()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, expected);
    EditorControl ed;
    // The emoji takes positions 0 and 1 but four bytes, so every selection here starts after it. A
    // length counted in bytes would not give the expected values.
    ed.setText(QStringLiteral("\U0001F600abcdef"));
    ed.setSelection(start, end);
    QCOMPARE(ed.selection().length(), expected);
    QCOMPARE(ed.selection().isEmpty(), expected == 0);
}

void tst_editorcontrol::styleRunsUseCharacterPositions()
{
    EditorControl ed;
    ed.setText(QStringLiteral("\u00e9\U0001F600 ab cd"));
    // Clears the setText step so that the later canUndo check sees only the styling.
    ed.emptyUndoBuffer();
    ed.defineStyle(5, Qt::red, true);
    // The arguments are the start in characters, the length and the style. é takes two bytes and
    // the emoji four, so character 4 is byte 7.
    ed.setStyleRun(4, 2, 5); // "ab": bytes 7 and 8
    auto styleAt = [&ed](long byte) {
        return int(
            ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(byte)));
    };
    // Byte 6 is the blank before "ab" and byte 9 the blank after it, so both keep style 0.
    QCOMPARE(styleAt(6), 0);
    QCOMPARE(styleAt(7), 5);
    QCOMPARE(styleAt(8), 5);
    QCOMPARE(styleAt(9), 0);
    QVERIFY(!ed.canUndo()); // styling is not an edit
}

// Styles given for the whole text end in the engine as if each byte other
// than the untouched one had been written, whatever stretches the writes
// pass over: on a text just loaded (style 0 on every byte) and on one
// styled before.
void tst_editorcontrol::stylesAsSeenEndAsEveryByteWritten_data()
{
    // A byte equal to the untouched value means the byte keeps the style it had.
    constexpr char u = 0x7F; // untouched
    const auto zeros = [](int n) { return QByteArray(n, '\0'); };
    const auto mixed = [u](int n, int zeroRun, quint32 seed) {
        // Styles, zeros and untouched bytes in stretches of varied length.
        QByteArray b;
        while (b.size() < n) {
            // A linear congruential step makes the same sequence from the same seed on each run.
            // The top bits choose the kind: zeros, untouched bytes, or a style from 20 to 25, each
            // with a quarter of the chances except styles, which have half. A zero stretch is 1 to
            // zeroRun long, any other stretch 1 to 9.
            seed = seed * 1664525u + 1013904223u;
            const int kind = int(seed >> 28) % 4;
            const int length = 1 + int((seed >> 8) % quint32(kind == 0 ? zeroRun : 9));
            const char value = kind == 0 ? '\0' : kind == 1 ? u : char(20 + (seed >> 4) % 6);
            b.append(QByteArray(length, value));
        }
        // The last stretch may overshoot n, so it is cut back to exactly n bytes.
        b.truncate(n);
        return b;
    };
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<bool>("styledBefore");
    QTest::addColumn<char>("untouched");
    const QList<std::pair<const char *, QByteArray>> buffers{
        {"zeros of 31, 63, 64 and 65 between styles",
         "\x15" + zeros(31) + "\x15" + zeros(63) + "\x16" + zeros(64) + "\x17" + zeros(65) + "\x17"},
        {"zeros up to the end", "\x15\x15" + zeros(40)},
        {"zeros up to an untouched byte", "\x15" + zeros(5) + u + "\x15" + zeros(3)},
        {"only zeros", zeros(37)},
        {"only untouched", QByteArray(33, u)},
        {"untouched at the end", "\x14\x15\x16" + zeros(20) + QByteArray(30, u)},
        {"one style byte last", zeros(31) + "\x19"},
        {"one style byte first", "\x19" + zeros(17)},
        {"short stretches", mixed(3000, 9, 7)},
        {"long stretches of zeros", mixed(6000, 300, 11)},
    };
    // Each buffer runs on a fresh text, where every byte has style 0, and on one styled
    // beforehand, so an untouched byte has a prior style other than 0 to keep.
    for (const auto &[name, styles] : buffers) {
        QTest::addRow("%s, text just loaded", name) << styles << false << u;
        QTest::addRow("%s, styled before", name) << styles << true << u;
    }
    // With zero as the untouched value, zero bytes keep their style instead of being written as
    // style 0.
    QTest::addRow("zero as the untouched byte") << mixed(2000, 40, 5) << false << '\0';
}

void tst_editorcontrol::stylesAsSeenEndAsEveryByteWritten()
{
    QFETCH(QByteArray, styles);
    QFETCH(bool, styledBefore);
    QFETCH(char, untouched);
    const long n = long(styles.size());
    EditorControl ed;
    QByteArray text;
    // A text of letters with a newline at every 50th byte has one byte for each character, so
    // style index, byte position and character position all agree.
    for (long i = 0; i < n; ++i)
        text.append(i % 50 == 49 ? '\n' : char('a' + i % 26));
    ed.setRawText(text, n);
    constexpr int before = 3;
    if (styledBefore)
        ed.setStyleRun(0, int(n), before);
    ed.setStylesAsSeen(styles, untouched);
    // Forces out the styles still waiting to be written; after it, nothing may remain pending.
    ed.writePendingStyles();
    QVERIFY(!ed.stylesPending());
    long last = -1;
    for (long i = 0; i < n; ++i) {
        // An untouched byte keeps 3 if the text was styled before and 0 otherwise; any other byte
        // takes the value given for it.
        const char want = styles[i] == untouched ? char(styledBefore ? before : 0) : styles[i];
        if (styles[i] != untouched)
            last = i;
        QCOMPARE(char(ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i))), want);
    }
    // The engine's styling ends after the last byte given, as a write of
    // every byte would have left it.
    QCOMPARE(ed.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), last >= 0 ? last + 1 : (styledBefore ? n : 0L));
}

void tst_editorcontrol::fontChangeKeepsDefinedStyles()
{
    EditorControl ed;
    ed.defineStyle(3, QColor(0x12, 0x34, 0x56), true);
    // The arguments after the size are bold and then italic: this call turns italic on and leaves
    // bold off.
    ed.setDefaultFont(QStringLiteral("Sans"), 12.5, false, true);
    ed.setDefaultTextColor(QColor(0x10, 0x20, 0x30));
    ed.setBackgroundColor(QColor(0xfe, 0xfd, 0xfc));
    auto get = [&ed](unsigned msg, unsigned long style) {
        return ed.SendScintilla(msg, style);
    };
    // The engine holds colours as one number with red in the lowest byte, so 0x12, 0x34, 0x56
    // becomes 0x563412.
    const long bgr = 0x56 << 16 | 0x34 << 8 | 0x12;
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETFORE, 3), bgr);
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBOLD, 3), 1L);
    // The engine keeps sizes in hundredths of a point, so 12.5 reads back as 1250. The style
    // defined earlier takes the new size, the italics and the background while keeping its own
    // colour and weight.
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, 3), 1250L);
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETITALIC, 3), 1L);
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBACK, 3), long(0xfc << 16 | 0xfd << 8 | 0xfe));
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETFORE, 0), long(0x30 << 16 | 0x20 << 8 | 0x10));
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBOLD, 0), 0L);
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, 0), 1250L);

    // A bold font is bold in every style, those defined before it and after
    // it included; back to regular, each defined style keeps its own weight.
    ed.defineStyle(4, Qt::blue, false);
    ed.setDefaultFont(QStringLiteral("Sans"), 12.5, true, false);
    ed.defineStyle(5, Qt::green, false);
    for (unsigned long style : {0UL, 3UL, 4UL, 5UL})
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBOLD, style), 1L);
    ed.setDefaultFont(QStringLiteral("Sans"), 12.5, false, false);
    QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBOLD, 3), 1L);
    for (unsigned long style : {0UL, 4UL, 5UL})
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBOLD, style), 0L);
}

// The editor is disabled while a file is read into it; enabled again, text
// in the plain style (as text the program inserts later has) keeps the
// chosen colours.
void tst_editorcontrol::coloursOutlastDisabling()
{
    EditorControl ed;
    ed.setDefaultTextColor(QColor(0x10, 0x20, 0x30));
    ed.setBackgroundColor(QColor(0xff, 0xff, 0xa0));
    // Disabling and enabling again is the sequence a file load goes through. Afterwards, style 0
    // and the engine's default style both still carry the chosen colours.
    ed.setEnabled(false);
    ed.setEnabled(true);
    auto get = [&ed](unsigned msg, unsigned long style) {
        return ed.SendScintilla(msg, style);
    };
    const long back = 0xa0 << 16 | 0xff << 8 | 0xff;
    const long fore = 0x30 << 16 | 0x20 << 8 | 0x10;
    for (unsigned long style : {0UL, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)}) {
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETBACK, style), back);
        QCOMPARE(get(QsciScintillaBase::SCI_STYLEGETFORE, style), fore);
    }
}

void tst_editorcontrol::positionAt()
{
    EditorControl ed;
    ed.resize(400, 200);
    ed.setText(QStringLiteral("\u00e9\U0001F600xy\nsecond line"));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    // The text reads é at 0, the emoji at 1 and 2, x at 3, y at 4 and LF at 5, then "second line"
    // from 6. The positions tested are all character starts, on both lines.
    for (int pos : {0, 1, 3, 4, 6, 9, 12}) {
        const long byte = ed.toBytePos(pos);
        const int x = int(ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte));
        const int y = int(ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte));
        // Moving one pixel right and two down puts the point inside the character's cell. The
        // point is mapped from viewport to widget coordinates, since positionAt is given points in
        // the widget.
        const QPoint inWidget = ed.viewport()->mapTo(&ed, QPoint(x + 1, y + 2));
        QCOMPARE(ed.positionAt(inWidget), pos);
    }
}

void tst_editorcontrol::drag_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withUrls");
    QTest::addColumn<bool>("taken");
    // taken means the editor itself takes the drop. Only plain text with drag and drop on is
    // taken; a drag carrying file URLs always goes to the window.
    QTest::addRow("text, drag and drop on") << true << false << true;
    QTest::addRow("text, drag and drop off") << false << false << false;
    QTest::addRow("files, drag and drop on") << true << true << false;
    QTest::addRow("files, drag and drop off") << false << true << false;
}

void tst_editorcontrol::drag()
{
    QFETCH(bool, enabled);
    QFETCH(bool, withUrls);
    QFETCH(bool, taken);
    DropSink window;
    window.setAcceptDrops(true);
    window.resize(300, 200);
    // The editor is a child of the window, so a drag-enter event it ignores goes on to the window,
    // as Qt passes ignored drag events to the parent widget.
    auto *ed = new EditorControl(&window);
    ed->setGeometry(0, 0, 300, 200);
    ed->setText(QStringLiteral("abc"));
    ed->setDragAndDrop(enabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QMimeData mime;
    mime.setText(QStringLiteral("dropped"));
    if (withUrls)
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.orc"))});
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    // The events go to the viewport, which receives the editor's mouse and drag input.
    QCoreApplication::sendEvent(ed->viewport(), &enter);
    // The event ends up accepted in every row, either by the editor or by the window.
    QVERIFY(enter.isAccepted());
    QCOMPARE(window.enters, taken ? 0 : 1); // what the editor refuses goes on to the window

    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ed->viewport(), &drop);
    // The drop adds "dropped" to the text only when the editor took the drag.
    QCOMPARE(ed->text().contains(QStringLiteral("dropped")), taken);
}

void tst_editorcontrol::pressInsideSelection_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("selectedAfterPress");
    QTest::addRow("drag and drop on: the press may start a drag") << true << 8;
    QTest::addRow("drag and drop off: the press is a plain click") << false << 0;
}

void tst_editorcontrol::pressInsideSelection()
{
    QFETCH(bool, enabled);
    QFETCH(int, selectedAfterPress);
    EditorControl ed;
    ed.resize(400, 200);
    ed.setText(QStringLiteral("abcdefghijkl"));
    ed.setDragAndDrop(enabled);
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    // The press at 5 lies inside the selection 2 to 10. With drag and drop on, the press keeps all
    // 8 selected characters, since a drag may follow. With it off, the press collapses the
    // selection at once.
    ed.setSelection(2, 10);
    const long byte = ed.toBytePos(5);
    const QPoint p(int(ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte)) + 1,
                   int(ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte)) + 2);
    QTest::mousePress(ed.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(ed.selection().length(), selectedAfterPress);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // In both cases the release without a move leaves just the caret, at the pressed position.
    QCOMPARE(ed.selection().length(), 0);
    QCOMPARE(ed.selection().start, 5);
}

void tst_editorcontrol::print()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    EditorControl ed;
    QString text;
    // 400 lines are enough to print on more than two pages.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("i1 %1 0.5 440 ; \u00e9\n").arg(i);
    ed.setText(text);

    const QByteArray whole = pdfOf(ed, false, dir.filePath(QStringLiteral("whole.pdf")));
    QVERIFY(pdfPageCount(whole) > 2);

    ed.setSelection(0, 5);
    const QByteArray selection = pdfOf(ed, true, dir.filePath(QStringLiteral("sel.pdf")));
    // Five selected characters fit on a single page.
    QCOMPARE(pdfPageCount(selection), 1);

    // Selection only with nothing selected prints everything.
    ed.setSelection(3, 3);
    const QByteArray none = pdfOf(ed, true, dir.filePath(QStringLiteral("none.pdf")));
    QCOMPARE(pdfPageCount(none), pdfPageCount(whole));
}

void tst_editorcontrol::accessibleInterface()
{
    EditorControl ed;
    const QString text = QStringLiteral("a\U0001F600b\r\nline two \u00e9");
    ed.setText(text);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&ed);
    QVERIFY(iface);
    // The editor's accessible interface is EditorAccessible rather than the one QsciScintilla has.
    QVERIFY(dynamic_cast<EditorAccessible *>(iface));
    QAccessibleTextInterface *ti = iface->textInterface();
    QVERIFY(ti);
    // Counts and offsets are UTF-16 units, so the emoji spans 1 to 3.
    QCOMPARE(ti->characterCount(), text.size());
    QCOMPARE(ti->text(0, int(text.size())), text);
    QCOMPARE(ti->text(1, 3), QStringLiteral("\U0001F600"));

    // The text reads a, the emoji at 1 and 2, b at 3, CR LF at 4 and 5, and "line" from 6 to 10.
    // The caret is at the selection's end.
    ed.setSelection(6, 10);
    int s = -1;
    int e = -1;
    QCOMPARE(ti->selectionCount(), 1);
    ti->selection(0, &s, &e);
    QCOMPARE(s, 6);
    QCOMPARE(e, 10);
    QCOMPARE(ti->cursorPosition(), 10);

    // The line at 8 runs from 6 to the end of the text. The line before offset 7 is the first one,
    // CR LF included.
    QCOMPARE(ti->textAtOffset(8, QAccessible::LineBoundary, &s, &e),
             QStringLiteral("line two \u00e9"));
    QCOMPARE(s, 6);
    QCOMPARE(e, int(text.size()));
    QCOMPARE(ti->textAtOffset(1, QAccessible::CharBoundary, &s, &e), QStringLiteral("\U0001F600"));
    QCOMPARE(ti->textAtOffset(7, QAccessible::WordBoundary, &s, &e), QStringLiteral("line"));
    QCOMPARE(ti->textBeforeOffset(7, QAccessible::LineBoundary, &s, &e),
             QStringLiteral("a\U0001F600b\r\n"));

    // Selecting 3 to 4 selects "b", and replacing 0 to 1 swaps the leading "a" for ü, leaving the
    // emoji intact.
    ti->setSelection(0, 3, 4);
    QCOMPARE(ed.selectedText(), QStringLiteral("b"));
    iface->editableTextInterface()->replaceText(0, 1, QStringLiteral("\u00fc"));
    QCOMPARE(ed.text(), QStringLiteral("\u00fc\U0001F600b\r\nline two \u00e9"));

    // A plain QsciScintilla keeps its own interface.
    QsciScintilla plain;
    QVERIFY(!dynamic_cast<EditorAccessible *>(QAccessible::queryAccessibleInterface(&plain)));
}

void tst_editorcontrol::accessibleEvents()
{
    // Changes reach assistive technology with character positions.
    EditorControl ed;
    // The emoji takes 0 and 1, and "été" starts at 3, so 4 to 6 selects "té".
    ed.setText(QStringLiteral("\U0001F600 \u00e9t\u00e9 x"));
    ed.setSelection(4, 6);
    // The sink is swapped for the recorder and the old one put back afterwards, so no other test
    // sees these events.
    const EditorAccessible::EventSink previous =
        EditorAccessible::setEventSink(recordAccessibleEvent);
    g_accessibleEvents.clear();

    for (const QString &key : {QStringLiteral("\u00fc"), QStringLiteral("b")}) {
        // Keys are sent as text with Key_unknown, so the editor treats them as typed characters, ü
        // included.
        QTest::sendKeyEvent(QTest::Press, &ed, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, &ed, Qt::Key_unknown, key, Qt::NoModifier);
    }
    ed.setSelection(2, 2);
    ed.replaceSelectedText(QStringLiteral("\u00c4"));

    EditorAccessible::setEventSink(previous);
    QCOMPARE(ed.text(), QStringLiteral("\U0001F600\u00c4 \u00e9\u00fcb x"));
    // Typing ü over "té" removes the selection and inserts at 4, putting the caret at 5; b goes in
    // at 5. Setting the selection moves the caret to 2, and the program edit inserts Ä there and
    // leaves the caret at 3. Every position counts the emoji as two.
    const QStringList expected{
        QStringLiteral("remove 4 t\u00e9"), QStringLiteral("insert 4 \u00fc"),
        QStringLiteral("caret 5"),          QStringLiteral("insert 5 b"),
        QStringLiteral("caret 6"),          QStringLiteral("caret 2"),
        QStringLiteral("insert 2 \u00c4"),  QStringLiteral("caret 3"),
    };
    QCOMPARE(g_accessibleEvents, expected);
}

void tst_editorcontrol::wordChars_data()
{
    // Letters, digits, the underscore and combining marks are word characters. Blanks,
    // punctuation, the no-break space and emoji are not.
    QTest::addColumn<uint>("c");
    QTest::addColumn<bool>("word");
    QTest::addRow("a") << uint('a') << true;
    QTest::addRow("Z") << uint('Z') << true;
    QTest::addRow("7") << uint('7') << true;
    QTest::addRow("underscore") << uint('_') << true;
    QTest::addRow("blank") << uint(' ') << false;
    QTest::addRow("dot") << uint('.') << false;
    QTest::addRow("semicolon") << uint(';') << false;
    QTest::addRow("e acute") << uint(0xE9) << true;
    QTest::addRow("combining acute") << uint(0x301) << true;
    QTest::addRow("no-break space") << uint(0xA0) << false;
    QTest::addRow("emoji") << uint(0x1F600) << false;
}

void tst_editorcontrol::wordChars()
{
    QFETCH(uint, c);
    QFETCH(bool, word);
    QCOMPARE(EditorControl::isWordChar(char32_t(c)), word);
}

// The editor starts in the face the desktop gives for "monospace", by that
// face's own name: what fontconfig answers under the user's settings, as
// `fc-match monospace` says, whatever fonts the machine has (the test also
// runs under a fontconfig setting of a user's own, see CMakeLists.txt). The
// generic name, as kept by earlier starts, stands for it; any other family
// is kept as given.
void tst_editorcontrol::genericMonospaceIsTheDesktopsFace_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("generic");
    QTest::addRow("the generic name") << QStringLiteral("Monospace") << true;
    QTest::addRow("in other case") << QStringLiteral("monospace") << true;
    QTest::addRow("another family") << QStringLiteral("Liberation Mono") << false;
    QTest::addRow("none given") << QString() << true;
}

void tst_editorcontrol::genericMonospaceIsTheDesktopsFace()
{
    QFETCH(QString, given);
    QFETCH(bool, generic);
    // The test depends on the fc-match program, which this check requires first.
    KANTREL_NEED(Needs::program(QStringLiteral("fc-match")));
    QProcess fcMatch;
    // The format prints only the first family name of the match, with no newline after it.
    fcMatch.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{family[0]}"), QStringLiteral("monospace")});
    QVERIFY(fcMatch.waitForFinished());
    const QString desktops = QString::fromUtf8(fcMatch.readAllStandardOutput());
    QVERIFY(!desktops.isEmpty());

    EditorControl editor;
    const QString first = editor.defaultFontFamily();
    QCOMPARE(first, desktops);
    // The name finds that face itself.
    QCOMPARE(QFontInfo(QFont(first)).family(), first);
    // The second argument is the size, and the last two turn bold and italic off.
    editor.setDefaultFont(given, 12, false, false);
    // A generic or empty name gives back the desktop's face found at the start; any other family
    // is kept as given, and the size is kept in both cases.
    QCOMPARE(editor.defaultFontFamily(), generic ? first : given);
    QCOMPARE(editor.defaultFontSize(), 12.0);
}

// QTEST_MAIN creates the application and runs every test slot. The moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(tst_editorcontrol)
#include "tst_editorcontrol.moc"
