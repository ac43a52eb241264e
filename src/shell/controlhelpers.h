#pragma once

#include <QPixmap>
#include <QString>

class QHeaderView;
class QIcon;
class QTreeView;

// Small helpers for controls that several windows share.
namespace Code {

// The icon as a picture of size by size pixels (the small icons of buttons
// and lists are 16); a null icon, or one that has no image, gives a null
// pixmap.
QPixmap IconToPicture(const QIcon &icon, int size = 16);

// Makes the column headers flat: they no longer act or light up like push
// buttons. A null header (or a view without one) is left alone.
void SetFlatHeader(QHeaderView *header);
void SetFlatHeader(QTreeView *view);

// Whether the character position n, the one nearest the mouse in text, is
// over a number: true when the character before n is a digit "0" to "9", or
// when it is "." and the character at n is such a digit. n of 0 or less, or
// beyond the text, gives false. When true, caret (if given) receives n, the
// position to put the caret at; otherwise it is left alone.
bool IsOverNumberAt(const QString &text, int n, int *caret = nullptr);

} // namespace Code
