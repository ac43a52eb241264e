/*
 * Keeps the document's editor behind a QPointer and builds two helpers on it: selecting a range in
 * that editor, and telling whether a point lies over a number, moving the caret there when it
 * does.
 */
#include "editor/richedit.h"

#include "core/text/numericediting.h"
#include "editor/editorcontrol.h"

#include <QPointer>

namespace Module1 {
namespace {
// A QPointer turns null when its editor is destroyed, so EditorHwnd then returns null and SetSel
// does nothing.
QPointer<EditorControl> g_editor;
}
EditorControl *EditorHwnd() { return g_editor.data(); }
void SetEditorHwnd(EditorControl *editor) { g_editor = editor; }
}

namespace RichEdit {
void SetSel(int start, int end)
{
    if (EditorControl *e = Module1::EditorHwnd())
        e->setSel(start, end);
}
}

namespace Code {
bool IsOverNumber(EditorControl *editor, const QPoint &point)
{
    if (!editor || editor->selLength() != 0)
        return false;
    const int n = editor->charFromPos(point);
    // A position of 0 has no character before it for the two-character range below.
    if (n <= 0)
        return false;
    // Only the characters either side of n matter.
    if (!NumericEditing::IsOverNumberAt(editor->textRange(n - 1, n + 1), 1))
        return false;
    editor->setSel(n, n);
    return true;
}
}
