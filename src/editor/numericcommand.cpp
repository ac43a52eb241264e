#include "editor/numericcommand.h"

#include "core/text/numericediting.h"
#include "core/text/randomsequence.h"
#include "editor/editorcontrol.h"

void applyNumericEdit(EditorControl *editor, int operation)
{
    int start = editor->selStart();
    if (editor->selLength() == 0) {
        int end = start;
        NumericEditing::numberRun(editor->text(), start, &start, &end);
        if (end == start)
            return;
        editor->setSel(start, end);
    }
    QString result;
    const double random = operation == NumericEditing::RandomFraction ? RandomSequence::next() : 0.0;
    if (!NumericEditing::step(editor->selText(), operation, random, &result))
        return;
    editor->setSelText(result);
    editor->setSel(start, start + int(result.size()));
}
