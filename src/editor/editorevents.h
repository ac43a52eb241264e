#pragma once

#include <QObject>
#include <QString>
#include <functional>

class EditorControl;

// Keeps the caret position label and the selection summary in the status
// line in step with the editor's selection. Does nothing while the program
// rewrites the editor's text (EditorControl::isRewriting).
class EditorEvents : public QObject
{
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString &)> setLineLabel;
        std::function<void(const QString &)> setStatus;
        std::function<QString()> statusText;
    };
    EditorEvents(EditorControl *editor, Callbacks callbacks, QObject *parent = nullptr);

    // "Line 12 Col 5" for the selection start, both 1-based.
    static QString lineColText(EditorControl *editor);
    // "17 characters selected" when the selection lies on one line, "3 lines
    // selected" across lines, the empty text without a selection.
    static QString selectionSummary(EditorControl *editor);

public Q_SLOTS:
    // The selection-change handler (connected to EditorControl::caretMoved).
    void updateCaretStatus();

private:
    EditorControl *m_editor;
    Callbacks m_callbacks;
};
