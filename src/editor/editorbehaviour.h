#pragma once

#include "core/document/document.h"

#include <QObject>
#include <QPointer>
#include <QString>

class EditorControl;
class QEvent;
class QKeyEvent;

// What the document editor does its own way, on top of the editor control:
// typing is undone word by word (Enter, tab, Space and Backspace each end
// the undo group, and are a step of their own); cut, copy and paste move
// plain text only; tab indents or unindents (Shift) a block of lines, or
// inserts blanks to the next blank tab stop ("TabInsertSpaces") or a TAB;
// Enter and paste put in line breaks of the document's own convention.
//
// It watches the editor's key presses as an event filter and lives as long
// as the editor (it is the editor's child unless another parent is given).
class EditorBehaviour : public QObject
{
    Q_OBJECT
public:
    explicit EditorBehaviour(EditorControl *editor, QObject *parent = nullptr);
    ~EditorBehaviour() override;

    EditorControl *editor() const { return m_editor; }
    // The document whose line-ending convention Enter and paste follow;
    // without one they use PC breaks.
    void setDocument(const Document *document) { m_document = document; }

    // The clipboard commands of the Edit menu, the toolbar and the keys.
    // cut and copy do nothing without a selection; otherwise the clipboard
    // is emptied and given the selected text as plain text (cut then
    // removes the selection). paste
    // replaces the selection with the clipboard's plain text, its line
    // breaks made the document's; nothing changes when the clipboard holds
    // no text.
    void cut();
    void copy();
    void paste();
    // The tab key (shift: Shift+tab): a selection holding a line break
    // before its end is indented (unindented with shift); otherwise blanks
    // with "TabInsertSpaces" on, or one TAB, replace the selection.
    void tab(bool shift);

    // Edit > Increase indent and Decrease indent.
    void increaseIndent();
    void decreaseIndent();

    // Line queries on the editor's lines (not its wrapped display lines).
    // Positions outside the text are taken at its nearest end.
    static int lineStart(const EditorControl *editor, int pos);
    static int lineEnd(const EditorControl *editor, int pos);
    static int column(const EditorControl *editor, int pos);
    // tab stops from "TabSize" (dialog units); 0 keeps the editor's own.
    static void setTabWidth(EditorControl *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPress(QKeyEvent *event);
    void selectBreakConvention();

    LineEndings::LineEnding lineEndings() const;

    EditorControl *m_editor;
    QPointer<const Document> m_document;
    // An undo group is to end before the next typed character, so that what
    // follows a word boundary is a step of its own.
    bool m_endGroupPending = false;
};

namespace Indentation {

// Widens the selection to whole lines, then indents (or unindents) each of
// them by one unit, as one undo step, leaving the changed block selected.
// Errors are reported and leave the text as it is at that moment.
void indentLines(EditorControl *editor, bool unindent);
// Replaces the selection with blanks up to the next multiple of
// "TabSpaces" past the selection start's column.
void insertTabSpaces(EditorControl *editor);

} // namespace Indentation
