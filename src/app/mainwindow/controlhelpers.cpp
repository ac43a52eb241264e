/*
 * Qt helpers shared by windows: an icon drawn as a square pixmap, and header sections made inert.
 * Each helper gives a null pixmap or does nothing for null input or a non-positive size.
 */
#include "app/mainwindow/controlhelpers.h"

#include <QHeaderView>
#include <QIcon>
#include <QTreeView>

namespace Code {

QPixmap iconToPicture(const QIcon &icon, int size)
{
    if (icon.isNull() || size <= 0)
        return QPixmap();
    return icon.pixmap(QSize(size, size));
}

void setFlatHeader(QHeaderView *header)
{
    if (!header)
        return;
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
}

void setFlatHeader(QTreeView *view)
{
    if (view)
        setFlatHeader(view->header());
}

} // namespace Code
