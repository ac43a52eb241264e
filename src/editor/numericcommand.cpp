#include "editor/numericcommand.h"

#include "core/text/numericediting.h"
#include "core/text/randomsequence.h"
#include "editor/editorcontrol.h"

namespace {

// A selection with blanks around its text narrowed to the text between
// them, so that a new value takes the place of the number alone and the
// blanks that part it from its neighbours stay.
void narrowToNumber(EditorControl *editor)
{
    const QString selected = editor->selectedText();
    qsizetype lead = 0;
    while (lead < selected.size() && selected.at(lead).isSpace())
        ++lead;
    qsizetype trail = selected.size();
    while (trail > lead && selected.at(trail - 1).isSpace())
        --trail;
    if (lead == trail || (lead == 0 && trail == selected.size()))
        return;
    const int start = editor->selection().start;
    editor->setSelection(start + int(lead), start + int(trail));
}

} // namespace

void applyNumericEdit(EditorControl *editor, NumericEditing::Operation operation)
{
    narrowToNumber(editor);
    int start = editor->selection().start;
    if (editor->selection().isEmpty()) {
        int end = start;
        NumericEditing::numberRun(editor->text(), start, &start, &end);
        if (end == start)
            return;
        editor->setSelection(start, end);
    }
    QString result;
    const double random = operation == NumericEditing::RandomFraction ? RandomSequence::next() : 0.0;
    if (!NumericEditing::step(editor->selectedText(), operation, random, &result))
        return;
    editor->replaceSelectedText(result);
    editor->setSelection(start, start + int(result.size()));
}
