#pragma once

#include <QPoint>

class EditorControl;

namespace Module1 {
// The document's editor, set when the main window is created.
EditorControl *EditorHwnd();
void SetEditorHwnd(EditorControl *editor);
}

namespace RichEdit {
// Selects the characters from start to end in the document's editor (an end
// of -1 selects to the end of the text).
void SetSel(int start, int end);
}

namespace Code {
// Whether the mouse, at a point of the editor's text area, is over a number;
// when it is, the caret moves there. False whenever text is selected.
bool IsOverNumber(EditorControl *editor, const QPoint &point);
}
