#include "app/mainwindow/controlhelpers.h"

#include <QHeaderView>
#include <QIcon>
#include <QTreeView>

namespace Code {

QPixmap IconToPicture(const QIcon &icon, int size)
{
    if (icon.isNull() || size <= 0)
        return QPixmap();
    return icon.pixmap(QSize(size, size));
}

void SetFlatHeader(QHeaderView *header)
{
    if (!header)
        return;
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
}

void SetFlatHeader(QTreeView *view)
{
    if (view)
        SetFlatHeader(view->header());
}

} // namespace Code
