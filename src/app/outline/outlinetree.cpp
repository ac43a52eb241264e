#include "app/outline/outlinetree.h"

#include "app/widgets/icons.h"
#include "app/widgets/treehottracking.h"
#include "editor/editorcontrol.h"
#include "core/settings/settings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <optional>

namespace {

// An outline item that answers its caption, key, value, font and colour from
// its node instead of storing each as item data.
class OutlineItem : public QTreeWidgetItem
{
public:
    OutlineItem(const OutlineNode &node, const QColor &grey, int index = -1)
        : m_node(node), m_grey(grey), m_index(index)
    {
    }
    // The node's place in the tree's node list.
    int index() const { return m_index; }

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
    int m_index;
    bool m_stored = false;
};

} // namespace

OutlineTree::OutlineTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, &OutlineTree::onCurrentItemChanged);
    // A node's children are made before it opens (the view lays out rows
    // added to a node it has just opened out of place); a node opened some
    // other way makes them then.
    connect(this, &QTreeWidget::itemExpanded, this, qOverload<QTreeWidgetItem *>(&OutlineTree::makeChildren));
}

void OutlineTree::mousePressEvent(QMouseEvent *event)
{
    // A press may open the node under it: on its arrow, as a double click,
    // or by selecting it in single selection.
    makeChildren(itemAt(event->position().toPoint()));
    QTreeWidget::mousePressEvent(event);
}

void OutlineTree::keyPressEvent(QKeyEvent *event)
{
    // The keys that open the current node; "*" opens everything below it.
    if (QTreeWidgetItem *item = currentItem()) {
        if (event->key() == Qt::Key_Asterisk)
            makeSubtree(item);
        else
            makeChildren(item);
    }
    QTreeWidget::keyPressEvent(event);
}

void OutlineTree::setHotTracking(bool on)
{
    TreeHotTracking::setHotTracking(this, on);
}

bool OutlineTree::hotTracking() const
{
    return TreeHotTracking::hotTracking(this);
}

void OutlineTree::onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (!m_singleSelection)
        return;
    m_rowFollowing->leaveNode(indexFromItem(previous), indexFromItem(current));
    if (current) {
        makeChildren(current);
        current->setExpanded(true);
    }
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
    // The latest node of that key, as the outline's keys are unique but for
    // a node list that repeats one.
    if (m_keyIndexed < m_nodes.size()) {
        m_indexOfKey.reserve(m_nodes.size());
        for (; m_keyIndexed < m_nodes.size(); ++m_keyIndexed) {
            const QString &k = m_nodes.at(m_keyIndexed).key;
            if (!k.isEmpty())
                m_indexOfKey.insert(k, int(m_keyIndexed));
        }
    }
    const int index = m_indexOfKey.value(key, -1);
    if (index < 0)
        return nullptr;
    auto *self = const_cast<OutlineTree *>(this);
    // The node's ancestors show their children, and so does the node.
    std::vector<int> chain;
    for (int p = m_parent[index]; p >= 0; p = m_parent[p])
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        self->makeChildren(*it);
    self->makeChildren(index);
    return m_items[index];
}

void OutlineTree::clearOutline()
{
    clear();
    forgetNodes();
}

void OutlineTree::forgetNodes()
{
    m_nodes.clear();
    m_parent.clear();
    m_childStart.clear();
    m_children.clear();
    m_items.clear();
    m_childrenMade.clear();
    m_indexOfKey.clear();
    m_keyIndexed = 0;
    m_icons.clear();
}

void OutlineTree::fill(const QList<OutlineNode> &nodes)
{
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);
    clear();
    forgetNodes();
    m_nodes = nodes;
    m_grey = palette().color(QPalette::Disabled, QPalette::Text);
    const int n = int(nodes.size());

    // Each node's parent: the node before it with its parent key (keys are
    // unique; a node whose parent key names no earlier node is a root). A
    // child nearly always follows its parent or a sibling, so the last few
    // parents are tried before a table of every key so far.
    m_parent.assign(n, -1);
    QHash<QString, int> earlier;
    int hashed = 0;
    int recent[4] = {-1, -1, -1, -1};
    for (int i = 0; i < n; ++i) {
        const QString &parentKey = nodes[i].parentKey;
        if (parentKey.isEmpty())
            continue;
        int parent = -1;
        if (i > 0 && nodes[i - 1].key == parentKey) {
            parent = i - 1;
        } else {
            for (int r : recent) {
                if (r >= 0 && nodes[r].key == parentKey) {
                    parent = r;
                    break;
                }
            }
            if (parent < 0) {
                for (; hashed < i; ++hashed) {
                    if (!nodes[hashed].key.isEmpty())
                        earlier.insert(nodes[hashed].key, hashed);
                }
                parent = earlier.value(parentKey, -1);
            }
        }
        m_parent[i] = parent;
        if (parent >= 0 && parent != recent[0]) {
            std::move_backward(recent, recent + 3, recent + 4);
            recent[0] = parent;
        }
    }
    // The children of each node, in node order.
    m_childStart.assign(n + 1, 0);
    for (int i = 0; i < n; ++i) {
        if (m_parent[i] >= 0)
            ++m_childStart[m_parent[i] + 1];
    }
    for (int i = 0; i < n; ++i)
        m_childStart[i + 1] += m_childStart[i];
    m_children.assign(m_childStart[n], 0);
    {
        std::vector<int> next(m_childStart.begin(), m_childStart.end() - 1);
        for (int i = 0; i < n; ++i) {
            if (m_parent[i] >= 0)
                m_children[next[m_parent[i]]++] = i;
        }
    }
    m_items.assign(n, nullptr);
    m_childrenMade.assign(n, n <= kWholeTreeNodes);

    // The roots, and below them what a small outline has or what starts
    // expanded.
    QList<QTreeWidgetItem *> roots;
    for (int i = 0; i < n; ++i) {
        if (m_parent[i] < 0)
            roots.append(makeItem(i));
    }
    if (n <= kWholeTreeNodes) {
        // Every item is built detached; each parent takes its children in
        // one call.
        for (int i = 0; i < n; ++i) {
            if (m_parent[i] >= 0 && !m_items[i])
                makeItem(i);
        }
        for (int p = 0; p < n; ++p) {
            if (m_childStart[p + 1] > m_childStart[p])
                m_items[p]->addChildren(childItems(p));
        }
    }
    addTopLevelItems(roots);
    for (int i = 0; i < n; ++i) {
        if (nodes[i].expanded && m_items[i]) {
            makeChildren(i);
            m_items[i]->setExpanded(true);
        }
    }
    if (updates)
        setUpdatesEnabled(true);
}

QTreeWidgetItem *OutlineTree::makeItem(int index)
{
    const OutlineNode &node = m_nodes.at(index);
    auto *item = new OutlineItem(node, m_grey, index);
    if (!node.image.isEmpty()) {
        auto icon = m_icons.constFind(node.image);
        if (icon == m_icons.cend())
            icon = m_icons.insert(node.image, Icons::icon(node.image));
        item->setIcon(0, *icon);
    }
    if (m_childStart[index + 1] > m_childStart[index])
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_items[index] = item;
    return item;
}

QList<QTreeWidgetItem *> OutlineTree::childItems(int index) const
{
    QList<QTreeWidgetItem *> items;
    items.reserve(m_childStart[index + 1] - m_childStart[index]);
    for (int c = m_childStart[index]; c < m_childStart[index + 1]; ++c)
        items.append(m_items[m_children[c]]);
    return items;
}

void OutlineTree::makeChildren(int index)
{
    if (index < 0 || index >= int(m_childrenMade.size()) || m_childrenMade[index] || !m_items[index])
        return;
    m_childrenMade[index] = true;
    for (int c = m_childStart[index]; c < m_childStart[index + 1]; ++c)
        makeItem(m_children[c]);
    m_items[index]->addChildren(childItems(index));
    // What starts expanded below it.
    for (int c = m_childStart[index]; c < m_childStart[index + 1]; ++c) {
        const int child = m_children[c];
        if (m_nodes.at(child).expanded) {
            makeChildren(child);
            m_items[child]->setExpanded(true);
        }
    }
}

void OutlineTree::makeChildren(QTreeWidgetItem *item)
{
    const auto *outlineItem = dynamic_cast<const OutlineItem *>(item);
    if (outlineItem && outlineItem->index() >= 0 && outlineItem->index() < int(m_items.size())
        && m_items[outlineItem->index()] == item)
        makeChildren(outlineItem->index());
}

void OutlineTree::makeSubtree(QTreeWidgetItem *item)
{
    makeChildren(item);
    for (int i = 0; i < item->childCount(); ++i)
        makeSubtree(item->child(i));
}

void OutlineTree::expandAll()
{
    // Items made in node order: each parent before its children.
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (m_items[i])
            makeChildren(i);
    }
    QTreeWidget::expandAll();
}

void OutlineTree::scanAhead(const QByteArray &utf8, const QString &text, DocTypes::DocumentType type)
{
    m_ahead = Ahead();
    m_ahead.bytes = utf8;
    m_ahead.type = type;
    m_ahead.expand = Settings::readBool(SettingKey::ExpandOutline);
    m_ahead.result.start([utf8, text, type, expand = m_ahead.expand] {
        // Read on the bytes, with the positions of the characters the
        // editor will count.
        if (std::optional<OutlineResult> result = ByteOutlineScanners::buildUtf8(utf8, type, expand))
            return std::move(*result);
        return OutlineScanners::build(text.isNull() ? EditorControl::decode(utf8) : text, type, expand);
    });
}

void OutlineTree::buildOutline(EditorControl *editor, DocTypes::DocumentType type)
{
    Ahead ahead = std::move(m_ahead);
    m_ahead = Ahead();
    if (ahead.result.isValid() && ahead.type == type && editor->rawTextView() == QByteArrayView(ahead.bytes)) {
        // A scan that failed (short of memory) or used another "ExpandBrowse"
        // is made again below.
        std::optional<OutlineResult> early = ahead.result.take();
        if (early && Settings::readBool(SettingKey::ExpandOutline) == ahead.expand) {
            build([&early](bool) { return std::move(*early); }, !ahead.bytes.isEmpty());
            return;
        }
    }
    const bool busy = !editor->rawTextView().isEmpty();
    if (editor->isPlainAscii()) {
        // A character is a byte: scan the editor's own bytes.
        build([editor, type](bool expand) {
            const QByteArrayView bytes = editor->rawTextView();
            return ByteOutlineScanners::build(QLatin1StringView(bytes.data(), bytes.size()), type,
                                              expand);
        }, busy);
    } else {
        // The editor's UTF-8 bytes, at the positions of its characters.
        build([editor, type](bool expand) {
            if (std::optional<OutlineResult> result = ByteOutlineScanners::buildUtf8(editor->rawTextView(), type, expand))
                return std::move(*result);
            return OutlineScanners::build(editor->text(), type, expand);
        }, busy);
    }
}

void OutlineTree::buildOutline(const QString &text, DocTypes::DocumentType type)
{
    build([&text, type](bool expand) { return OutlineScanners::build(text, type, expand); }, !text.isEmpty());
}

void OutlineTree::build(const std::function<OutlineResult(bool)> &scan, bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_builtExpanded = Settings::readBool(SettingKey::ExpandOutline);
    if (m_singleSelection != m_treeSingleSelection)
        m_singleSelection = m_treeSingleSelection;

    // The tree is drawn again once, whole, when it is filled; nothing else
    // around it changes.
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);
    struct restore {
        OutlineTree *tree;
        bool updates;
        bool busy;
        ~restore()
        {
            if (updates)
                tree->setUpdatesEnabled(true);
            if (busy)
                QApplication::restoreOverrideCursor();
        }
    } restore{this, updates, busy};

    OutlineResult result = scan(m_builtExpanded);
    // A build that scans no instruments keeps the former spans.
    if (!result.instrumentsScanned) {
        result.instrumentStarts = m_result.instrumentStarts;
        result.instrumentEnds = m_result.instrumentEnds;
    }
    m_result = std::move(result);
    {
        const QSignalBlocker block(this);
        fill(m_result.nodes);
        if (topLevelItemCount() > 0 && !keyOf(topLevelItem(0)).isEmpty())
            setCurrentItem(topLevelItem(0));
    }
    m_outlineValid = true;
}

void OutlineTree::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex pressed = m_rowFollowing->pressedAt(event->pos());
        Q_EMIT popupRequested(pressed.isValid() ? itemFromIndex(pressed) : itemAt(event->pos()), event->globalPos());
    } else {
        QTreeWidgetItem *node = currentItem();
        const QRect r = node ? visualItemRect(node) : QRect();
        Q_EMIT popupRequested(node, viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint()));
    }
    event->accept();
}
