#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class EditorControl;
class QAction;

// Keeps the caret position label, the selection summary in the status line
// and the enabled state of the editing commands in step with the editor's
// selection. Does nothing while CurrentDocument::Busy is set.
class EditorEvents : public QObject
{
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString &)> setLineLabel;
        std::function<void(const QString &)> setStatus;
        std::function<QString()> statusText;
    };
    // The actions enabled by the selection: cut and copy when text is
    // selected, paste when the clipboard holds text, undo and redo when the
    // editor can. Any of them may be null.
    struct Actions {
        QPointer<QAction> cut, copy, paste, undo, redo;
    };

    EditorEvents(EditorControl *editor, Callbacks callbacks, QObject *parent = nullptr);
    void setActions(const Actions &actions) { m_actions = actions; }

    // "Line 12 Col 5" for the selection start, both 1-based.
    static QString lineColText(EditorControl *editor);
    // "17 characters selected" when the selection lies on one line, "3 lines
    // selected" across lines, the empty text without a selection.
    static QString selectionSummary(EditorControl *editor);

public Q_SLOTS:
    // The selection-change handler (connected to EditorControl::caretMoved).
    void updateCaretStatus();

private:
    // Whether the clipboard holds text, as it was last seen to change.
    bool clipboardHoldsText();

    EditorControl *m_editor;
    Callbacks m_callbacks;
    Actions m_actions;
    bool m_clipboardKnown = false;
    bool m_clipboardHoldsText = false;
};
