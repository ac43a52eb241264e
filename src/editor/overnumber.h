#pragma once

#include <QPoint>

class EditorControl;

// Whether the mouse, at a point of the editor's text area, is over a number;
// when it is, the caret moves there. False whenever text is selected.
bool isOverNumber(EditorControl *editor, const QPoint &point);
