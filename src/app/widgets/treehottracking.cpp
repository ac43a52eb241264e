/*
 * Underlines the item under the pointer, in the link colour, while a tree's hot tracking is on.
 * The on/off state lives in a dynamic property on the tree, which the delegate reads at every
 * paint. setHotTracking also turns on mouse tracking and hover on the viewport, so that items get
 * the mouse-over state the delegate tests.
 */
#include "app/widgets/treehottracking.h"

#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

const char *const Property = "hotTracking";

class HotTrackingDelegate : public QStyledItemDelegate
{
public:
    explicit HotTrackingDelegate(QTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The property is read again at each paint, so switching tracking off needs no change of
        // delegate.
        if (TreeHotTracking::hotTracking(m_tree) && option->state.testFlag(QStyle::State_MouseOver)) {
            option->font.setUnderline(true);
            option->palette.setBrush(QPalette::Text, option->palette.brush(QPalette::Link));
        }
    }

private:
    QTreeView *m_tree;
};

} // namespace

namespace TreeHotTracking {

void setHotTracking(QTreeView *tree, bool on)
{
    // The tree's own delegate draws as this one does while tracking is off:
    // it is replaced only once tracking is first wanted.
    if (on && !dynamic_cast<HotTrackingDelegate *>(tree->itemDelegate()))
        tree->setItemDelegate(new HotTrackingDelegate(tree));
    // This is set even when the tree's own delegate is kept, since hotTracking() reads only this
    // property.
    tree->setProperty(Property, on);
    tree->setMouseTracking(on);
    tree->viewport()->setAttribute(Qt::WA_Hover, on);
    tree->viewport()->update();
}

bool hotTracking(const QTreeView *tree)
{
    return tree->property(Property).toBool();
}

} // namespace TreeHotTracking
