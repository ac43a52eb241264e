#include "editor/editorbehaviour.h"

#include "core/document/documentstate.h"
#include "core/text/editorlines.h"
#include "core/system/runtimeerror.h"
#include "editor/editorcontrol.h"
#include "core/system/errorreporter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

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
    if (QClipboard *cb = QGuiApplication::clipboard()) {
        cb->clear();
        cb->setText(text);
    }
}
}

void EditorBehaviour::Cut()
{
    if (m_editor->selLength() == 0)
        return;
    putOnClipboard(m_editor->selText());
    m_editor->setSelText(QString());
}

void EditorBehaviour::Copy()
{
    if (m_editor->selLength() == 0)
        return;
    putOnClipboard(m_editor->selText());
    emit ButtonEnabled(QStringLiteral("paste"), true);
}

void EditorBehaviour::Paste()
{
    try {
        const QClipboard *cb = QGuiApplication::clipboard();
        const QString text = cb ? cb->text(QClipboard::Clipboard) : QString();
        // Nothing to paste leaves the selection alone rather than deleting it.
        if (text.isEmpty())
            return;
        m_editor->setSelText(EditorLines::WithLineBreaks(text, EditorLines::EditorLineBreak(CurrentDocument::CurrentPlatform)));
    } catch (const RunError &e) {
        ErrorReporter::ReportError(QString(), e);
    }
}

void EditorBehaviour::EmptyUndoBuffer()
{
    m_editor->emptyUndoBuffer();
    emit ButtonEnabled(QStringLiteral("undo"), false);
    emit ButtonEnabled(QStringLiteral("redo"), false);
}

// ---- Tab and indenting -------------------------------------------------------

void EditorBehaviour::Tab(bool shift)
{
    try {
        if (EditorLines::IsLineBlock(m_editor->selText())) {
            Indentation::IndentLines(m_editor, shift);
            return;
        }
        if (EditorLines::TabInsertSpaces()) {
            Indentation::InsertTabSpaces(m_editor);
            return;
        }
        m_editor->setSelText(QStringLiteral("\t"));
    } catch (const RunError &e) {
        ErrorReporter::ReportError(QString(), e);
    }
}

void EditorBehaviour::mnuIndent_Click(int index)
{
    Indentation::IndentLines(m_editor, index != 0);
}

QList<QAction *> EditorBehaviour::IndentActions(QObject *parent)
{
    // The text after the tab is the shown key text; it binds no shortcut.
    auto *increase = new QAction(QStringLiteral("&Increase indent\tTab"), parent);
    auto *decrease = new QAction(QStringLiteral("Decrease i&ndent\tShift+Tab"), parent);
    connect(increase, &QAction::triggered, this, [this] { mnuIndent_Click(0); });
    connect(decrease, &QAction::triggered, this, [this] { mnuIndent_Click(1); });
    return {increase, decrease};
}

// ---- Line queries ------------------------------------------------------------

int EditorBehaviour::GetLineStart(const EditorControl *editor, int pos)
{
    pos = std::clamp(pos, 0, editor->textLength());
    return editor->lineIndex(editor->lineFromChar(pos));
}

int EditorBehaviour::GetLineEnd(const EditorControl *editor, int pos)
{
    pos = std::clamp(pos, 0, editor->textLength());
    return GetLineStart(editor, pos) + editor->lineLength(pos);
}

int EditorBehaviour::GetColumn(const EditorControl *editor, int pos)
{
    pos = std::clamp(pos, 0, editor->textLength());
    return pos - GetLineStart(editor, pos) + 1;
}

void EditorBehaviour::SetTabWidth(EditorControl *editor)
{
    const int chars = EditorLines::TabStopChars(EditorLines::TabSize());
    if (chars > 0)
        editor->setTabWidth(chars);
}

// ---- Keys --------------------------------------------------------------------

bool EditorBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod:
        if (m_stopPending) {
            m_stopPending = false;
            m_editor->stopGroupTyping();
        }
        return false;
    default:
        return false;
    }
}

void EditorBehaviour::selectBreakConvention()
{
    const bool lf = EditorLines::EditorLineBreak(CurrentDocument::CurrentPlatform) == QLatin1String("\n");
    m_editor->setEolMode(lf ? QsciScintilla::EolUnix : QsciScintilla::EolWindows);
}

bool EditorBehaviour::keyPress(QKeyEvent *event)
{
    // What was typed after the last word boundary is one undo step.
    if (m_stopPending) {
        m_stopPending = false;
        m_editor->stopGroupTyping();
    }

    if (event->matches(QKeySequence::Cut)) {
        Cut();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return true;
    }

    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_editor->stopGroupTyping();
        Tab(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        m_stopPending = true;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selectBreakConvention();
        [[fallthrough]];
    case Qt::Key_Space:
    case Qt::Key_Backspace:
        // The word before is one undo step, the boundary another, and the
        // next word starts a third.
        m_editor->stopGroupTyping();
        m_stopPending = true;
        return false;
    default:
        return false;
    }
}

// ---- Module1 -----------------------------------------------------------------

namespace Indentation {

void IndentLines(EditorControl *editor, bool unindent)
{
    try {
        int selStart = 0;
        int selEnd = 0;
        editor->getSel(selStart, selEnd);
        const int start = EditorBehaviour::GetLineStart(editor, selStart);
        const int end = EditorBehaviour::GetLineEnd(editor, selEnd);
        editor->setSel(start, end);
        const QString unit = EditorLines::IndentUnit();
        const QString text = editor->selText();
        editor->setSelText(unindent ? EditorLines::UnindentBlock(text, unit) : EditorLines::IndentBlock(text, unit));
        editor->setSel(start, editor->selStart());
    } catch (const RunError &e) {
        ErrorReporter::ReportError(QString(), e);
    }
}

void InsertTabSpaces(EditorControl *editor)
{
    const int column0 = EditorBehaviour::GetColumn(editor, editor->selStart()) - 1;
    editor->setSelText(QString(EditorLines::TabBlankCount(column0, EditorLines::TabSpaces()), QLatin1Char(' ')));
}

} // namespace Indentation
