#include "editor/editorevents.h"

#include "core/document/documentstate.h"
#include "editor/editorcontrol.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

EditorEvents::EditorEvents(EditorControl *editor, Callbacks callbacks, QObject *parent)
    : QObject(parent), m_editor(editor), m_callbacks(std::move(callbacks))
{
    connect(editor, &EditorControl::caretMoved, this, &EditorEvents::updateCaretStatus);
    // Asking the clipboard is a round trip to the display server: it is
    // asked again only after it changed, not at every caret move.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, [this] { m_clipboardKnown = false; });
    }
}

bool EditorEvents::clipboardHoldsText()
{
    if (!m_clipboardKnown) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
        m_clipboardHoldsText = mime && mime->hasText();
        m_clipboardKnown = true;
    }
    return m_clipboardHoldsText;
}

QString EditorEvents::lineColText(EditorControl *editor)
{
    const int start = editor->selStart();
    const int line = editor->lineFromChar(start);
    const int column = start - editor->lineIndex(line);
    return QStringLiteral("Line %1 Col %2").arg(line + 1).arg(column + 1);
}

QString EditorEvents::selectionSummary(EditorControl *editor)
{
    const int length = editor->selLength();
    if (length <= 0)
        return QString();
    const int start = editor->selStart();
    const int firstLine = editor->lineFromChar(start);
    const int lastLine = editor->lineFromChar(start + length - 1);
    if (lastLine == firstLine)
        return QString::number(length) + QStringLiteral(" characters selected");
    return QString::number(lastLine - firstLine + 1) + QStringLiteral(" lines selected");
}

void EditorEvents::updateCaretStatus()
{
    if (CurrentDocument::Busy)
        return;
    if (m_callbacks.setLineLabel)
        m_callbacks.setLineLabel(lineColText(m_editor));
    const bool selected = m_editor->selLength() > 0;
    if (m_actions.cut)
        m_actions.cut->setEnabled(selected);
    if (m_actions.copy)
        m_actions.copy->setEnabled(selected);
    if (m_actions.paste)
        m_actions.paste->setEnabled(clipboardHoldsText());
    if (m_actions.undo)
        m_actions.undo->setEnabled(m_editor->canUndo());
    if (m_actions.redo)
        m_actions.redo->setEnabled(m_editor->canRedo());
    if (!m_callbacks.setStatus)
        return;
    if (selected)
        m_callbacks.setStatus(selectionSummary(m_editor));
    else if (!m_callbacks.statusText || !m_callbacks.statusText().isEmpty())
        m_callbacks.setStatus(QString());
}
