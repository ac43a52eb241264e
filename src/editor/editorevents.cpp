/*
 * Turns each caret move into text for two optional callbacks: the line and column for the label,
 * and a selection summary or nothing for the status.
 */
#include "editor/editorevents.h"

#include "editor/editorcontrol.h"


EditorEvents::EditorEvents(EditorControl *editor, Callbacks callbacks, QObject *parent)
    : QObject(parent), m_editor(editor), m_callbacks(std::move(callbacks))
{
    connect(editor, &EditorControl::caretMoved, this, &EditorEvents::updateCaretStatus);
}

QString EditorEvents::lineColText(EditorControl *editor)
{
    const auto [line, column] = editor->selectionStartLineColumn();
    return QStringLiteral("Line %1 Col %2").arg(line + 1).arg(column + 1);
}

QString EditorEvents::selectionSummary(EditorControl *editor)
{
    const EditorControl::Range selected = editor->selection();
    if (selected.isEmpty())
        return QString();
    const int firstLine = editor->lineAt(selected.start);
    // end is exclusive, so end - 1 is the last selected character; a selection that ends just
    // after a line break counts only the line before it.
    const int lastLine = editor->lineAt(selected.end - 1);
    if (lastLine == firstLine)
        return QString::number(selected.length()) + QStringLiteral(" characters selected");
    return QString::number(lastLine - firstLine + 1) + QStringLiteral(" lines selected");
}

void EditorEvents::updateCaretStatus()
{
    if (m_editor->isRewriting())
        return;
    if (m_callbacks.setLineLabel)
        m_callbacks.setLineLabel(lineColText(m_editor));
    if (!m_callbacks.setStatus)
        return;
    // Without a selection, the status is cleared only if it holds text or cannot be read.
    if (!m_editor->selection().isEmpty())
        m_callbacks.setStatus(selectionSummary(m_editor));
    else if (!m_callbacks.statusText || !m_callbacks.statusText().isEmpty())
        m_callbacks.setStatus(QString());
}
