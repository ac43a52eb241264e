#pragma once

#include "core/text/numericediting.h"

class EditorControl;

// The number at the caret (or the selected number) changed in place by one
// of NumericEditing's operations, and selected.
void applyNumericEdit(EditorControl *editor, NumericEditing::Operation operation);
