#include "app/widgets/controlhelpers.h"

#include <QComboBox>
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

void makeEditable(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The line edit an editable box makes for itself completes inline from
    // the list.
    box->setCompleter(nullptr);
}

} // namespace Code
