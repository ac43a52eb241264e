/*
 * Gives screen readers an accessible text interface for EditorControl, whose offsets are the
 * editor's character positions. Each query asks the editor for positions, ranges or text and
 * converts to byte positions only for direct engine messages. unitAt finds the character, word or
 * line around an offset and underlies all three boundary queries. Every edit goes through the
 * editor's selection, so it takes the editor's own undo and change reporting. A process-wide sink
 * set through setEventSink redirects the editor's accessibility events away from QAccessible.
 */
#include "editor/editoraccessible.h"

#include "editor/editorcontrol.h"
#include "core/text/editorpositions.h"

#include <algorithm>
#include <utility>

namespace {

// Null unless a sink has been installed; while it is set, send hands every event to it instead of
// QAccessible.
EditorAccessible::EventSink s_eventSink = nullptr;

QAccessibleInterface *editorFactory(const QString &className, QObject *object)
{
    // Class names are asked from the most derived one up, so answering for
    // these two comes before QsciScintilla's own factory for the base class.
    if (className != QLatin1String("EditorControl") && className != QLatin1String("QsciScintilla"))
        return nullptr;
    // A class name that matches on an object that is not an EditorControl gets no interface from
    // here.
    if (auto *editor = qobject_cast<EditorControl *>(object))
        return new EditorAccessible(editor);
    return nullptr;
}

} // namespace

EditorAccessible::EditorAccessible(EditorControl *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
}

void EditorAccessible::install()
{
    // The flag keeps the factory from being registered twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(editorFactory);
}

bool EditorAccessible::eventsWanted()
{
    // Events are built when a sink is installed even if no accessibility client is active.
    return s_eventSink || QAccessible::isActive();
}

void EditorAccessible::send(QAccessibleEvent *event)
{
    if (s_eventSink)
        s_eventSink(event);
    else
        QAccessible::updateAccessibility(event);
}

EditorAccessible::EventSink EditorAccessible::setEventSink(EventSink sink)
{
    return std::exchange(s_eventSink, sink);
}

EditorControl *EditorAccessible::editor() const
{
    // The widget is the EditorControl given to the constructor, so the cast holds.
    return static_cast<EditorControl *>(widget());
}

void *EditorAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QAccessible::State EditorAccessible::state() const
{
    // The base state is kept and text flags are added; a read-only editor is reported read-only
    // instead of editable.
    QAccessible::State st = QAccessibleWidget::state();
    st.selectableText = true;
    st.multiLine = true;
    if (editor()->isReadOnly())
        st.readOnly = true;
    else
        st.editable = true;
    return st;
}

QString EditorAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return editor()->text();
    return QAccessibleWidget::text(t);
}

void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    EditorControl::Range selected;
    if (selectionIndex == 0)
        selected = editor()->selection();
    // Any index other than 0, or an empty selection, reports the range 0 to 0.
    if (selected.isEmpty())
        selected = {};
    *startOffset = selected.start;
    *endOffset = selected.end;
}

int EditorAccessible::selectionCount() const
{
    return editor()->selection().isEmpty() ? 0 : 1;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    // Collapsing the selection at the caret removes it without moving the caret.
    const int caret = cursorPosition();
    editor()->setSelection(caret, caret);
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        editor()->setSelection(startOffset, endOffset);
}

int EditorAccessible::cursorPosition() const
{
    // The engine gives the caret as a byte position, which is converted to a character offset.
    return editor()->toCharPos(editor()->sci(QsciScintillaBase::SCI_GETCURRENTPOS));
}

void EditorAccessible::setCursorPosition(int position)
{
    editor()->setSelection(position, position);
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    return editor()->textRange(startOffset, endOffset);
}

bool EditorAccessible::unitAt(int offset, QAccessible::TextBoundaryType type, int *start,
                              int *end) const
{
    EditorControl *ed = editor();
    const int length = ed->textLength();
    // An offset of -1 stands for the end of the text.
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length)
        return false;
    switch (type) {
    case QAccessible::NoBoundary:
        *start = 0;
        *end = length;
        return true;
    case QAccessible::CharBoundary: {
        if (offset >= length)
            return false;
        // A character takes two offsets when it is a surrogate pair, so the unit then spans both.
        const QString two = ed->textRange(offset, offset + 2);
        const bool pair =
            two.size() == 2 && two.at(0).isHighSurrogate() && two.at(1).isLowSurrogate();
        *start = offset;
        *end = offset + (pair ? 2 : 1);
        return true;
    }
    case QAccessible::WordBoundary: {
        // A run of word characters, or of other characters, on the line.
        const int line = ed->lineAt(offset);
        // lineLength stops before the line break, so lineText holds no break.
        const int lineStart = ed->positionFromLine(line);
        const int lineEnd = lineStart + ed->lineLength(line);
        const QString lineText = ed->textRange(lineStart, lineEnd);
        if (lineText.isEmpty())
            return false;
        // An offset at the line's end is taken as its last character. On "ab cd", offset 5 starts
        // from 'd' and gives the run [3, 5).
        const int i = std::min(offset - lineStart, int(lineText.size()) - 1);
        auto isWord = [&lineText](int k) {
            return EditorPositions::isWordChar(lineText.at(k).unicode());
        };
        const bool word = isWord(i);
        int a = i;
        while (a > 0 && isWord(a - 1) == word)
            --a;
        int b = i + 1;
        while (b < lineText.size() && isWord(b) == word)
            ++b;
        *start = lineStart + a;
        *end = lineStart + b;
        return true;
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // A line with its line break.
        const int line = ed->lineAt(offset);
        *start = ed->positionFromLine(line);
        // positionFromLine gives -1 past the last line, so the last line runs to the end of the
        // text.
        const int next = ed->positionFromLine(line + 1);
        *end = next < 0 ? length : next;
        return *end > *start || line == 0;
    }
    }
    return false;
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int *startOffset, int *endOffset) const
{
    int s = -1;
    int e = -1;
    if (!unitAt(offset, boundaryType, &s, &e)) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    int s = -1;
    int e = -1;
    *startOffset = *endOffset = -1;
    // The unit before is the one holding the character just ahead of the current unit's start; a
    // unit starting at 0 has none.
    if (!unitAt(offset, boundaryType, &s, &e) || s <= 0)
        return QString();
    if (!unitAt(s - 1, boundaryType, &s, &e))
        return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    int s = -1;
    int e = -1;
    *startOffset = *endOffset = -1;
    // The unit after starts where the current one ends; a unit ending at the text's end has none.
    if (!unitAt(offset, boundaryType, &s, &e) || e >= characterCount())
        return QString();
    if (!unitAt(e, boundaryType, &s, &e))
        return QString();
    *startOffset = s;
    *endOffset = e;
    return text(s, e);
}

int EditorAccessible::characterCount() const
{
    return editor()->textLength();
}

QRect EditorAccessible::characterRect(int offset) const
{
    EditorControl *ed = editor();
    const long pos = ed->toBytePos(offset);
    // The width is the distance to the next character's x position.
    const long next = ed->sci(QsciScintillaBase::SCI_POSITIONAFTER, pos);
    const int x = int(ed->sci(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(ed->sci(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos));
    const int line = int(ed->sci(QsciScintillaBase::SCI_LINEFROMPOSITION, pos));
    const int height = int(ed->sci(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    int width = int(ed->sci(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, next)) - x;
    // When no next character exists, or the next one sits on a following display line, a blank's
    // width in the default style is used instead.
    if (next == pos || width <= 0) // at a line end or the end of the text
        width = int(ed->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                      uintptr_t(QsciScintillaBase::STYLE_DEFAULT), " "));
    QRect r(x, y, std::max(width, 1), height);
    // The engine's coordinates are relative to the viewport; accessibility expects screen
    // coordinates.
    r.moveTopLeft(ed->viewport()->mapToGlobal(r.topLeft()));
    return r;
}

int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    EditorControl *ed = editor();
    const QPoint p = ed->viewport()->mapFromGlobal(point);
    const long pos = ed->sci(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, p.x(), p.y());
    // A point not close to any text gives -1.
    return pos < 0 ? -1 : ed->toCharPos(pos);
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    EditorControl *ed = editor();
    // The start is passed as the engine's primary position, so it is the one kept in view when the
    // whole range does not fit.
    ed->sci(QsciScintillaBase::SCI_SCROLLRANGE, ed->toBytePos(endIndex), ed->toBytePos(startIndex));
}

QString EditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No attributes are reported: the whole text is one run.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Editing through the selection leaves the caret after the new text and reports the change
    // like any other edit.
    editor()->setSelection(startOffset, endOffset);
    editor()->replaceSelectedText(text);
}
