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
QPixmap iconToPicture(const QIcon &icon, int size = 16);

// Makes the column headers flat: they no longer act or light up like push
// buttons. A null header (or a view without one) is left alone.
void setFlatHeader(QHeaderView *header);
void setFlatHeader(QTreeView *view);
} // namespace Code
