#pragma once

class EditorControl;

// The number at the caret (or the selected number) changed in place by one
// of NumericEditing's operations, and selected.
void applyNumericEdit(EditorControl *editor, int operation);
