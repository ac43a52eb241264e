#pragma once

#include <QString>

class QLineEdit;
class QScrollBar;

// The up/down buttons of the numeric text boxes in the dialogs: a vertical
// scroll bar beside the box whose dynamic property "Tag" holds, as text, its
// value after the last step (no or an empty "Tag" reads as 0).
namespace Spin {

// The box's number after one step: the leading number of text (a point as
// the decimal separator whatever the locale, 0 when there is none) plus 1
// when up, else minus 1, rounded to a whole 32-bit number with halves going
// to the even neighbour, then raised to lowest and, when highest is not 0,
// lowered to highest.
qint32 spinValue(const QString &text, bool up, qint32 lowest, qint32 highest);

// Connect to the scroll bar's valueChanged: a value below the one in "Tag"
// (the up arrow of a vertical scroll bar lowers it) steps the box's number
// up, any other value steps it down (see spinValue). The box then shows the
// new number with its whole text selected and gets the focus, and "Tag"
// takes the scroll bar's value.
void spinText(QLineEdit *box, QScrollBar *bar, qint32 lowest, qint32 highest);

} // namespace Spin
