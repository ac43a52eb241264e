#include "app/widgets/controlhelpers.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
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

void makeEditable(QComboBox *box, QCompleter *typingList)
{
    // The field comes with the list: the inline completer the box would
    // make for a bare field is never made. The field hands each change of
    // its text to the list, which takes what the field now shows (empty
    // too) as the start to look for: nothing else sets that start, so no
    // text typed before comes back into the box.
    typingList->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    auto *field = new QLineEdit(box);
    field->setCompleter(typingList);
    box->setLineEdit(field);
    box->setInsertPolicy(QComboBox::NoInsert);
    // An entry chosen in the list is the box's entry.
    box->setCompleter(typingList);
}

} // namespace Code
