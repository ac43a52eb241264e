#pragma once

#include <QPixmap>
#include <QString>

class QComboBox;
class QCompleter;
class QHeaderView;
class QIcon;
class QTreeView;

// Small helpers for controls that several windows share.
namespace Code {

// The icon as a picture of size by size pixels (the small icons of buttons
// and lists are 16); a null icon, or one that has no image, gives a null
// pixmap.
QPixmap iconToPicture(const QIcon &icon, int size = 16);

// Makes the column headers flat: they no longer act or light up like push
// buttons. A null header (or a view without one) is left alone.
void setFlatHeader(QHeaderView *header);
void setFlatHeader(QTreeView *view);

// Makes the combo box editable, keeping exactly what the user types: its
// list stays in its drop-down (nothing of it is completed into the box) and
// typed text is never added to it.
void makeEditable(QComboBox *box);
// The same, with a list that drops down while the user types: typingList
// (made for the box, not yet given to any field) shows every entry,
// unfiltered, and marks the first one that starts with what the box shows
// now. The box keeps what is typed; only moving to an entry of the list
// puts that entry into it.
void makeEditable(QComboBox *box, QCompleter *typingList);
} // namespace Code
