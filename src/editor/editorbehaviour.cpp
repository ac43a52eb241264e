/*
 * Adds the document editor's own key handling on top of EditorControl through an event filter.
 * keyPress routes clipboard shortcuts to cut, copy and paste, handles tab, and ends undo groups at
 * word boundaries. m_endGroupPending carries a boundary over so the group also ends before the
 * next key press or input-method event. Line breaks follow the attached document's convention, or
 * the platform default without one. The Indentation functions rewrite whole-line blocks and tab
 * blanks through the editor's selection.
 */
#include "editor/editorbehaviour.h"

#include "core/document/document.h"
#include "core/text/editorlines.h"
#include "editor/editorcontrol.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

// Without an explicit parent the editor owns this object, so it is deleted with the editor.
EditorBehaviour::EditorBehaviour(EditorControl *editor, QObject *parent)
    : QObject(parent ? parent : editor)
    , m_editor(editor)
{
    m_editor->installEventFilter(this);
}

EditorBehaviour::~EditorBehaviour() = default;

// ---- Clipboard ---------------------------------------------------------------

namespace {
void putOnClipboard(const QString &text)
{
    // Clearing first drops any other formats the clipboard held, leaving plain text only.
    if (QClipboard *cb = QGuiApplication::clipboard()) {
        cb->clear();
        cb->setText(text);
    }
}
}

void EditorBehaviour::cut()
{
    if (m_editor->selection().isEmpty())
        return;
    // Several pieces of a selection are joined with the document's line break.
    putOnClipboard(m_editor->shownSelectedText(EditorLines::editorLineBreak(lineEndings())));
    m_editor->removeSelectedText();
}

void EditorBehaviour::copy()
{
    if (m_editor->selection().isEmpty())
        return;
    putOnClipboard(m_editor->shownSelectedText(EditorLines::editorLineBreak(lineEndings())));
}

void EditorBehaviour::paste()
{
    const QClipboard *cb = QGuiApplication::clipboard();
    const QString text = cb ? cb->text(QClipboard::Clipboard) : QString();
    // Nothing to paste leaves the selection alone rather than deleting it.
    if (text.isEmpty())
        return;
    // The clipboard text gets the document's line breaks before it replaces the selection.
    m_editor->replaceSelectedText(EditorLines::withLineBreaks(text, EditorLines::editorLineBreak(lineEndings())));
}

// ---- tab and indenting -------------------------------------------------------

void EditorBehaviour::tab(bool shift)
{
    if (EditorLines::isLineBlock(m_editor->selectedText())) {
        Indentation::indentLines(m_editor, shift);
        return;
    }
    if (EditorLines::tabInsertSpaces()) {
        Indentation::insertTabSpaces(m_editor);
        return;
    }
    m_editor->replaceSelectedText(QStringLiteral("\t"));
}

void EditorBehaviour::increaseIndent()
{
    Indentation::indentLines(m_editor, false);
}

void EditorBehaviour::decreaseIndent()
{
    Indentation::indentLines(m_editor, true);
}

// ---- Line queries ------------------------------------------------------------

int EditorBehaviour::lineStart(const EditorControl *editor, int pos)
{
    // Positions outside the text are clamped to its nearest end before the line lookup.
    pos = std::clamp(pos, 0, editor->textLength());
    return editor->positionFromLine(editor->lineAt(pos));
}

int EditorBehaviour::lineEnd(const EditorControl *editor, int pos)
{
    pos = std::clamp(pos, 0, editor->textLength());
    // lineLength excludes the break, so the end is where the line's break starts.
    return lineStart(editor, pos) + editor->lineLength(editor->lineAt(pos));
}

int EditorBehaviour::column(const EditorControl *editor, int pos)
{
    pos = std::clamp(pos, 0, editor->textLength());
    // A leading byte-order mark takes no column.
    const int lineStart = EditorBehaviour::lineStart(editor, pos);
    return pos - (lineStart == 0 ? std::min(pos, editor->firstPosition()) : lineStart) + 1;
}

void EditorBehaviour::setTabWidth(EditorControl *editor)
{
    const int chars = EditorLines::tabStopChars(EditorLines::tabSize());
    // Zero or less keeps the editor's current tab width.
    if (chars > 0)
        editor->setTabWidth(chars);
}

// ---- keys --------------------------------------------------------------------

bool EditorBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod:
        // Input-method text counts as typing, so a pending boundary closes the undo group before
        // it goes in.
        if (m_endGroupPending) {
            m_endGroupPending = false;
            m_editor->endUndoGroup();
        }
        return false;
    default:
        return false;
    }
}

LineEndings::LineEnding EditorBehaviour::lineEndings() const
{
    // Once the document is destroyed the QPointer is null, and the platform default applies.
    return m_document ? m_document->lineEndings() : LineEndings::defaultPlatform();
}

void EditorBehaviour::selectBreakConvention()
{
    const bool lf = EditorLines::editorLineBreak(lineEndings()) == QLatin1String("\n");
    // The editor is set to the document's break convention before it handles Enter, so the break
    // it inserts already matches.
    m_editor->setEolMode(lf ? QsciScintilla::EolUnix : QsciScintilla::EolWindows);
}

bool EditorBehaviour::keyPress(QKeyEvent *event)
{
    // What was typed after the last word boundary is one undo step.
    if (m_endGroupPending) {
        m_endGroupPending = false;
        m_editor->endUndoGroup();
    }

    if (event->matches(QKeySequence::Cut)) {
        cut();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }

    // Modified keys other than Shift are left to the editor and to shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Closing the group first makes the tab action its own undo step; the pending flag
        // separates it from what is typed next.
        m_editor->endUndoGroup();
        tab(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        m_endGroupPending = true;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selectBreakConvention();
        [[fallthrough]];
    case Qt::Key_Space:
    case Qt::Key_Backspace:
        // The word before is one undo step, the boundary another, and the
        // next word starts a third.
        m_editor->endUndoGroup();
        m_endGroupPending = true;
        // Returning false lets the editor insert the character or delete as usual.
        return false;
    default:
        return false;
    }
}

// ---- Indentation -----------------------------------------------------------

namespace Indentation {

void indentLines(EditorControl *editor, bool unindent)
{
    const EditorControl::Range selected = editor->selection();
    const int start = EditorBehaviour::lineStart(editor, selected.start);
    const int end = EditorBehaviour::lineEnd(editor, selected.end);
    editor->setSelection(start, end);
    const QString unit = EditorLines::indentUnit();
    const QString text = editor->selectedText();
    editor->replaceSelectedText(unindent ? EditorLines::unindentBlock(text, unit) : EditorLines::indentBlock(text, unit));
    // After the replacement the caret sits at the end of the new block, so selection().start gives
    // that end, and the whole changed block is selected.
    editor->setSelection(start, editor->selection().start);
}

void insertTabSpaces(EditorControl *editor)
{
    // column counts from 1, while tabBlankCount takes a column counted from 0.
    const int column0 = EditorBehaviour::column(editor, editor->selection().start) - 1;
    editor->replaceSelectedText(QString(EditorLines::tabBlankCount(column0, EditorLines::tabSpaces()), QLatin1Char(' ')));
}

} // namespace Indentation
