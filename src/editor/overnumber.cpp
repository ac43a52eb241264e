/*
 * Tests the two characters around the text position under a point for a number, moving the caret
 * there on a match.
 */
#include "editor/overnumber.h"

#include "core/text/numericediting.h"
#include "editor/editorcontrol.h"

bool isOverNumber(EditorControl *editor, const QPoint &point)
{
    if (!editor || !editor->selection().isEmpty())
        return false;
    const int n = editor->positionAt(point);
    if (n <= 0)
        return false;
    // Only the characters either side of n matter.
    if (!NumericEditing::isOverNumberAt(editor->textRange(n - 1, n + 1), 1))
        return false;
    editor->setSelection(n, n);
    return true;
}
