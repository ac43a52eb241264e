#pragma once

#include <Qsci/qsciscintilla.h>

#include "core/text/characterindex.h"
#include "core/text/editorpositions.h"
#include "editor/wholereplacement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class PendingStyles;
class QMimeData;
class QPrinter;

// The document editor: a QsciScintilla with the operations the rest of the
// program uses, in the program's own terms.
//
// Positions. Every position taken or given here is a 0-based character of
// the text, where a character is one UTF-16 code unit of the QString that
// text() returns (so positions are QString indices of text()), and a CR LF
// line break counts as two. A position that falls between the two halves of
// a surrogate pair is taken as the start of that character. Positions beyond
// the text are clamped to it. The editing engine works in UTF-8 bytes; the
// conversion happens in toBytePos()/toCharPos() and nowhere else. It is free
// while the text is pure ASCII and costs a binary search and a count over a
// few kilobytes otherwise (CharacterIndex), never O(document).
//
// Lines are the text's lines as its breaks (CR LF, LF or a lone CR) end them,
// whether word wrap is on or not.
//
// Events. contentChanged() is emitted once after every edit of the text, whoever made
// it: typing, paste, drop, undo, redo or a call of this class. An edit here
// is one user action or one call, so replacing a selection (delete + insert)
// gives one contentChanged(). caretMoved() is emitted when the selection or the caret
// moved (after contentChanged() when both happened). Both are emitted synchronously
// at the end of the call or input event that caused them; an edit made some
// other way (a QsciScintilla method or a raw SendScintilla) is reported from
// the event loop right after. Styling (setStyleRun) is not an edit.
// QsciScintilla's own textChanged() signal is not emitted by this class: use
// contentChanged().
//
// key and mouse events are the widget's ordinary ones: watch key presses with
// an event filter on the editor (return true to keep a key from the editor)
// and mouse releases with an event filter on viewport(), whose coordinates
// are those of the text area.
//
// Undo. Scintilla keeps multi-level undo; consecutive typing is merged into
// one step until endUndoGroup() ends the group. Each program edit
// (setText, replaceSelectedText) is a step of its own. The engine does not
// name its steps, so every step is reported as typing (undoText()).
//
// tab stops are in characters: the inherited QsciScintilla::setTabWidth().
class EditorControl : public QsciScintilla
{
    Q_OBJECT
public:
    // A stretch of the text between two positions, start <= end.
    struct Range {
        int start = 0;
        int end = 0;
        int length() const { return end - start; }
        bool isEmpty() const { return end == start; }
        bool operator==(const Range &) const = default;
    };
    // The options of find().
    using FindFlag = EditorPositions::FindFlag;
    using FindFlags = EditorPositions::FindFlags;

    explicit EditorControl(QWidget *parent = nullptr);
    ~EditorControl() override;

    // ---- Text ----------------------------------------------------------

    // The whole text, line breaks as they are.
    QString text() const;
    // The characters of UTF-8 bytes as the editor counts them: a leading
    // byte-order mark is a character like any other, never dropped.
    static QString decode(QByteArrayView utf8);
    // Replaces the whole text as one undoable step; the caret goes to 0.
    void setText(const QString &text) override;
    // Length of the text in positions (text().size()).
    int textLength() const;
    // The text as the engine holds it: UTF-8 bytes, no conversion.
    QByteArray rawText() const;
    // Loads UTF-8 bytes as the whole text without conversion, the fast path
    // for opening files. The bytes must be valid UTF-8. This is a load, not
    // an edit step: the undo buffer is emptied. The caret goes to 0.
    // characters, when known, is the text's length in positions (UTF-16
    // code units): it answers textLength() until the text changes.
    void setRawText(const QByteArray &utf8, long characters = -1);
    // Text between two positions.
    QString textRange(int start, int end) const;
    // The first position the caret takes: 1 when the text starts with a
    // byte-order mark, which is kept as the text's first character but is
    // no place to type or select from, else 0. The caret and both ends of
    // the selection never stand in front of the mark, so that what is typed,
    // inserted or changed at the top of the text goes after it.
    int firstPosition() const;
    // Whether the text is pure ASCII, so that a position is a byte offset.
    bool isPlainAscii() const;
    // The engine's own UTF-8 bytes, without a copy. Valid until the next
    // edit of the text; never pass it back to an edit of this editor.
    QByteArrayView rawTextView() const;
    // Replaces the bytes [byteStart, byteEnd) by utf8 (valid UTF-8, not a
    // view into this editor's text) as one undo step, the caret after the
    // inserted bytes; offsets are clamped to the text. Emits contentChanged() (when
    // the text changed) and caretMoved(), as replaceSelectedText() does. The bytes
    // outside the range keep their styles, also when the step is undone
    // or redone.
    void replaceRangeRaw(long byteStart, long byteEnd, QByteArrayView utf8);
    // Set while the program itself rewrites the text (loading, colouring,
    // removing comments): the document's change and selection-change
    // handlers ignore the editor's events meanwhile. The events themselves
    // are still emitted.
    void setRewriting(bool on) { m_rewriting = on; }
    bool isRewriting() const { return m_rewriting; }

    // ---- Selection -----------------------------------------------------

    // The selection (of a column selection, its main stretch); empty, at
    // the caret, when nothing is selected.
    Range selection() const;
    // The line of the selection's start and its column (in characters from
    // the line's start, a leading byte-order mark not counted), both from 0;
    // cheap on any text.
    std::pair<int, int> selectionStartLineColumn() const;
    // The text of selection().
    QString selectedText() const;
    // Replaces the selection (or inserts at the caret) with text as one undo
    // step; the caret ends after the inserted text. Emits contentChanged() (when the
    // text changed) and caretMoved().
    void replaceSelectedText(const QString &text) override;
    // Selects from start to end, the caret at end. An end of -1 means the end
    // of the text, so (0, -1) selects everything.
    void setSelection(int start, int end);
    // Turns a column (or multiple) selection into the one stretch from its
    // first to its last character; a plain selection stays as it is.
    void joinSelection();
    // The selected text as it is shown: the pieces of a column (or
    // multiple) selection from the first to the last, joined by lineBreak;
    // otherwise selectedText().
    QString shownSelectedText(const QString &lineBreak) const;
    // Removes the selected text, every piece of a column selection, as one
    // undo step.
    void removeSelectedText() override;

    // ---- Lines ---------------------------------------------------------

    // Line (0-based) holding a position; a position outside the text is
    // taken at its nearest end.
    int lineAt(int position) const;
    // First position of a line; a line outside the text gives -1.
    int positionFromLine(int line) const;
    // Length of a line in positions, without its line break; 0 for a line
    // outside the text.
    int lineLength(int line) const;
    // Number of lines (an empty text, or a text ending in a break, has an
    // empty last line).
    int lineCount() const;
    // Position nearest to a point given in this widget's pixels (a point of
    // a viewport() mouse event maps with viewport()->mapTo(editor, pos)).
    int positionAt(const QPoint &point) const;

    // ---- Formatting ----------------------------------------------------

    // Colour of text in the default style (and of the caret).
    void setDefaultTextColor(const QColor &color);
    QColor defaultTextColor() const { return m_textColor; }
    // Background of the whole text.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backColor; }
    // Font of the whole text; a bold font makes every style bold, a regular
    // one leaves styles defined with defineStyle() their own weight. Keeps
    // the colours of defined styles. The generic family "Monospace" (the font at first)
    // stands for the desktop's own monospaced face, by its name.
    void setDefaultFont(const QString &family, double pointSize, bool bold, bool italic);
    QString defaultFontFamily() const { return m_fontFamily; }
    double defaultFontSize() const { return m_fontSize; }
    bool defaultFontBold() const { return m_fontBold; }
    bool defaultFontItalic() const { return m_fontItalic; }
    // Wraps long lines at the window's edge.
    void setWordWrap(bool on);
    bool wordWrap() const;
    // Defines style number `style` (1 to 31, or 40 to 255; 32 to 39 are the
    // engine's own) for setStyleRun(): text colour and bold; font and
    // background follow the defaults. Other numbers are ignored.
    void defineStyle(int style, const QColor &color, bool bold);
    // Gives the characters [start, start + length) the style `style` (0 is
    // the default style). Not an edit: no contentChanged(), no undo step.
    void setStyleRun(int start, int length, int style);
    // Gives the whole text the styles of a buffer of one style number per
    // byte of the text as the engine holds it (a byte of value untouched
    // keeps its style), written only where they are needed: what is shown
    // now, whatever the engine paints later, what is printed or read back.
    // The styles still pending move with the text as it is edited, and are
    // dropped when the whole text is replaced. Not an edit.
    void setStylesAsSeen(QByteArray styles, char untouched);
    // Styles are about to be written to the engine other than through
    // setStylesAsSeen: the pending ones are written first, so the later
    // styles win wherever they go.
    void noteStylesWritten();
    // Writes a style number for each byte from fromByte on (not an edit);
    // the pending styles of those bytes are dropped.
    void writeStyles(long fromByte, QByteArrayView styles);
    // Writes every pending style, or those of the bytes in [fromByte, toByte)
    // (what is about to be read back).
    void writePendingStyles() const;
    void writePendingStyles(long fromByte, long toByte) const;
    // Whether some styles are still to be written when their text is needed.
    bool stylesPending() const;

    // Whether text can be dragged within the editor and dropped on it from
    // outside. Dropped files (URL drags) are never taken by the editor: they
    // go on to the parent widgets, so the main window can open them.
    void setDragAndDrop(bool on);
    bool dragAndDrop() const { return m_dragAndDrop; }

    // ---- Undo ----------------------------------------------------------

    void undo() override;
    void redo() override;
    bool canUndo() const;
    bool canRedo() const;
    // Ends the current undo group: what is typed next is a new undo step.
    void endUndoGroup();
    // Forgets every step. The text stays where it is against the save
    // point: a text that differed from it differs from it until the next
    // setSavePoint(), whatever is undone later. undoStepsForgotten() follows.
    void emptyUndoBuffer();
    // The save point: the text as it was last loaded or saved. Undo and
    // redo that come back to it bring the editor back to it, and
    // contentChanged() is emitted as after any edit.
    void setSavePoint();
    bool isAtSavePoint() const;
    // "Typing" when something can be undone (redone), else the empty text.
    QString undoText() const;
    QString redoText() const;

    // ---- Find ----------------------------------------------------------

    // Searches forward from start for text, whole words only and matching
    // case as flags say. Selects the match and returns
    // its position, or -1 (selection unchanged) when there is none or text
    // is empty. Whole words follow EditorPositions::isWholeWord; ignoring
    // case works for every letter, not only ASCII.
    int find(const QString &text, int start, FindFlags flags);

    // ---- Printing and redraw -------------------------------------------

    // Prints the selection (when selectionOnly and something is selected) or
    // the whole text, paginated, on printer. False when the printer cannot
    // be opened.
    bool print(QPrinter *printer, bool selectionOnly);
    // Stops redrawing until the matching unlockRedraw(); locks nest.
    void lockRedraw();
    void unlockRedraw();

    // ---- Positions -----------------------------------------------------

    // Engine byte offset of a position, and back. For code that talks to the
    // engine directly with SendScintilla.
    long toBytePos(int pos) const;
    int toCharPos(long bytePos) const;

    // The word-character rule used by whole-word search.
    static bool isWordChar(char32_t c);

Q_SIGNALS:
    void contentChanged();
    void caretMoved();
    // The undo steps were forgotten (emptyUndoBuffer(), or a text replaced
    // whole without undo): nothing is left to undo or redo.
    void undoStepsForgotten();

protected:
    bool event(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    // The engine's form, by lines and byte indexes, is not for callers.
    using QsciScintilla::setSelection;
    // A column selection, or more than one selection.
    bool hasSeveralPieces() const;
    friend class EditorAccessible;

    // The engine's bytes, as the character index reads them.
    class EngineText : public CharacterIndex::Text
    {
    public:
        explicit EngineText(const EditorControl *editor) : m_editor(editor) {}
        qsizetype length() const override;
        QByteArrayView bytes(qsizetype start, qsizetype count) const override;

    private:
        const EditorControl *m_editor;
    };

    struct StyleDef {
        QColor color;
        bool bold = false;
    };
    // A text change reported to assistive technology after the edit.
    struct AccessibleEdit {
        bool insert = false;
        int charPos = 0;
        long bytePos = 0;
        long byteLength = 0;
        bool complete = false;
        QString text;
    };

    // A message to the engine with plain number arguments.
    long sci(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    void onModified(int position, int modificationType, const char *text, int length);
    void noteInsertedText() const;
    void ensureCharacterIndex() const;
    void releaseCharacterIndex();
    void scheduleFlush();
    void flushEvents();
    void keepAfterMark();
    void completeAccessibleInsert();
    void sendAccessibleEvents();
    bool isAscii() const;
    long byteLength() const;
    long utf16Length() const;
    QByteArray bytesRange(long start, long end) const;
    void replaceAll(const QByteArray &utf8, bool keepUndo);
    void applyStyles();
    bool acceptsDrag(const QMimeData *mime) const;
    // Case-insensitive search for a text with non-ASCII letters, from a byte
    // offset; the match's byte start (and *endByte its end), or -1.
    long findFoldingCase(const QString &text, long fromByte, bool wholeWord, long *endByte) const;
    // Whether the bytes [start, end) are a whole word (EditorPositions::isWholeWord).
    bool isWholeWordRange(long start, long end) const;

    QColor m_textColor;
    QColor m_backColor;
    QString m_fontFamily;
    double m_fontSize = 10.0;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    QHash<int, StyleDef> m_styles;
    PendingStyles *m_pendingStyles = nullptr;
    // The engine holds style 0 on every byte: a text loaded and not styled
    // since.
    bool m_stylesClear = true;
    WholeReplacement m_wholeReplacement;
    bool m_dragAndDrop = true;
    bool m_rewriting = false;
    int m_redrawLocks = 0;
    // The undo history was emptied while the text differed from the save
    // point, which no undo can reach any more.
    bool m_savePointLost = false;

    bool m_changePending = false;
    bool m_flushQueued = false;
    long m_lastAnchor = 0;
    long m_lastCaret = 0;
    QList<AccessibleEdit> m_accessibleEdits;

    mutable bool m_asciiKnown = false;
    // The length in positions given with the loaded text, or -1.
    long m_loadedLength = -1;
    EngineText m_engineText{this};
    // UTF-16 positions of the text's bytes, built once the text is not pure
    // ASCII.
    mutable CharacterIndex m_charIndex{&m_engineText};
    mutable bool m_indexWanted = false;
    mutable long m_pendingInsertStart = 0;
    mutable long m_pendingInsertLength = 0;
    // The text being inserted is known to be ASCII.
    bool m_insertingAscii = false;
    mutable bool m_ascii = true;
};
