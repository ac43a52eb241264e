#include "app/outline/outlinetree.h"

#include "app/mainwindow/icons.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPalette>
#include <QStyledItemDelegate>

namespace {

// An outline item that answers its caption, key, value, font and colour from
// its node instead of storing each as item data.
class OutlineItem : public QTreeWidgetItem
{
public:
    OutlineItem(const OutlineNode &node, const QColor &grey) : m_node(node), m_grey(grey) {}

    QVariant data(int column, int role) const override
    {
        if (column == 0 && !m_stored) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return m_node.text;
            case OutlineTree::KeyRole:
                return m_node.key.isEmpty() ? QVariant() : QVariant(m_node.key);
            case OutlineTree::ValueRole:
                return m_node.hasValue ? QVariant(m_node.value) : QVariant();
            case Qt::FontRole:
                if (m_node.bold) {
                    QFont f;
                    f.setBold(true);
                    return f;
                }
                return QVariant();
            case Qt::ForegroundRole:
                return m_node.grey ? QVariant(QBrush(m_grey)) : QVariant();
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && !m_stored && isNodeRole(role)) {
            // From now on the item keeps its data as any item does.
            const QVariant values[] = {data(0, Qt::DisplayRole), data(0, OutlineTree::KeyRole),
                                       data(0, OutlineTree::ValueRole), data(0, Qt::FontRole),
                                       data(0, Qt::ForegroundRole)};
            const int roles[] = {Qt::DisplayRole, OutlineTree::KeyRole, OutlineTree::ValueRole,
                                 Qt::FontRole, Qt::ForegroundRole};
            m_stored = true;
            for (int i = 0; i < 5; ++i)
                if (values[i].isValid())
                    QTreeWidgetItem::setData(0, roles[i], values[i]);
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    static bool isNodeRole(int role)
    {
        return role == Qt::DisplayRole || role == Qt::EditRole || role == OutlineTree::KeyRole
               || role == OutlineTree::ValueRole || role == Qt::FontRole || role == Qt::ForegroundRole;
    }

    OutlineNode m_node;
    QColor m_grey;
    bool m_stored = false;
};

// Draws the item under the pointer underlined in the link colour while the
// tree tracks the pointer.
class HotTrackingDelegate : public QStyledItemDelegate
{
public:
    explicit HotTrackingDelegate(OutlineTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_tree->hotTracking() && option->state.testFlag(QStyle::State_MouseOver)) {
            option->font.setUnderline(true);
            option->palette.setBrush(QPalette::Text, option->palette.brush(QPalette::Link));
        }
    }

private:
    OutlineTree *m_tree;
};

} // namespace

OutlineTree::OutlineTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setItemDelegate(new HotTrackingDelegate(this));
    connect(this, &QTreeWidget::currentItemChanged, this, &OutlineTree::onCurrentItemChanged);
}

void OutlineTree::setHotTracking(bool on)
{
    m_hotTracking = on;
    setMouseTracking(on);
    viewport()->setAttribute(Qt::WA_Hover, on);
    viewport()->update();
}

void OutlineTree::setPanel(QWidget *panel)
{
    m_panel = panel;
}

void OutlineTree::setFocusSink(QWidget *widget)
{
    m_focusSink = widget;
}

void OutlineTree::onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (!m_singleSelection)
        return;
    if (previous && previous != current) {
        // Collapse the former node unless it encloses the new one.
        bool encloses = false;
        for (auto *p = current ? current->parent() : nullptr; p; p = p->parent())
            encloses = encloses || p == previous;
        if (!encloses)
            previous->setExpanded(false);
    }
    if (current)
        current->setExpanded(true);
}

QString OutlineTree::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

int OutlineTree::valueOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ValueRole).toInt() : 0;
}

QTreeWidgetItem *OutlineTree::findKey(const QString &key) const
{
    return m_byKey.value(key, nullptr);
}

void OutlineTree::clearOutline()
{
    m_byKey.clear();
    clear();
}

void OutlineTree::fill(const QList<OutlineNode> &nodes)
{
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);
    m_byKey.clear();
    clear();
    m_byKey.reserve(nodes.size());
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    // Every item is built detached; each parent takes its children in one
    // call, and the roots go in last, in one call.
    QList<QTreeWidgetItem *> roots;
    QList<QTreeWidgetItem *> toExpand;
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> children;
    QList<QTreeWidgetItem *> parents; // in order of their first child
    QHash<QString, QIcon> icons;
    for (const OutlineNode &node : nodes) {
        QTreeWidgetItem *item = new OutlineItem(node, grey);
        if (!node.image.isEmpty()) {
            auto icon = icons.constFind(node.image);
            if (icon == icons.cend())
                icon = icons.insert(node.image, Icons::icon(node.image));
            item->setIcon(0, *icon);
        }
        QTreeWidgetItem *parent = node.parentKey.isEmpty() ? nullptr : m_byKey.value(node.parentKey);
        if (parent) {
            QList<QTreeWidgetItem *> &list = children[parent];
            if (list.isEmpty())
                parents.append(parent);
            list.append(item);
        } else {
            roots.append(item);
        }
        if (!node.key.isEmpty())
            m_byKey.insert(node.key, item);
        if (node.expanded)
            toExpand.append(item);
    }
    for (QTreeWidgetItem *parent : std::as_const(parents))
        parent->addChildren(children.value(parent));
    addTopLevelItems(roots);
    for (QTreeWidgetItem *item : std::as_const(toExpand))
        item->setExpanded(true);
    if (updates)
        setUpdatesEnabled(true);
}

void OutlineTree::buildOutline(EditorControl *editor, int type)
{
    if (editor->isPlainAscii()) {
        // A character is a byte: scan the editor's own bytes.
        build([editor, type](bool expand) {
            const QByteArrayView bytes = editor->rawTextView();
            return ByteOutlineScanners::build(QLatin1StringView(bytes.data(), bytes.size()), type,
                                              expand);
        });
    } else {
        const QString text = editor->text();
        build([&text, type](bool expand) { return OutlineScanners::build(text, type, expand); });
    }
}

void OutlineTree::buildOutline(const QString &text, int type)
{
    build([&text, type](bool expand) { return OutlineScanners::build(text, type, expand); });
}

void OutlineTree::build(const std::function<OutlineResult(bool)> &scan)
{
    // Take the focus off the tree: a hidden control cannot hold it.
    const bool hadFocus = hasFocus();
    if (hadFocus && m_focusSink)
        m_focusSink->setFocus();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExpandOutline = Settings::readBool(SettingKey::ExpandOutline);
    if (m_singleSelection != m_treeSingleSelection)
        m_singleSelection = m_treeSingleSelection;

    QWidget *panel = m_panel ? m_panel.data() : this;
    const bool wasHidden = panel->isHidden();
    panel->hide();
    struct restore {
        QWidget *panel;
        bool wasHidden;
        ~restore()
        {
            if (!wasHidden)
                panel->show();
            QApplication::restoreOverrideCursor();
        }
    } restore{panel, wasHidden};

    OutlineResult result = scan(ExpandOutline);
    // A build that scans no instruments keeps the former spans.
    if (!result.instrumentsScanned) {
        result.InstrStart = m_result.InstrStart;
        result.InstrEnd = m_result.InstrEnd;
    }
    m_result = std::move(result);
    {
        const QSignalBlocker block(this);
        fill(m_result.nodes);
        if (topLevelItemCount() > 0 && !keyOf(topLevelItem(0)).isEmpty())
            setCurrentItem(topLevelItem(0));
    }
    if (hadFocus && !wasHidden) {
        // Give the focus back; the panel must be visible to take it.
        panel->show();
        setFocus();
    }
    OutlineValid = true;
}

void OutlineTree::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        Q_EMIT popupRequested(itemAt(event->pos()), event->globalPos());
    } else {
        QTreeWidgetItem *node = currentItem();
        const QRect r = node ? visualItemRect(node) : QRect();
        Q_EMIT popupRequested(node, viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint()));
    }
    event->accept();
}
