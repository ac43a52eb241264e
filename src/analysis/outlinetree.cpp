/*
 * Shows the outline nodes built by OutlineScanners in a one-column tree and keeps an index from
 * node key to tree item. BuildOutline hides the panel and shows a wait cursor while it reads the
 * ExpandBrowse setting and runs the scanners. It keeps the former instrument spans when a build
 * scans none, then refills the tree through fill() with signals blocked and selects the first
 * keyed root. fill() finds each node's parent by key, so a parent must come before its children in
 * the node list. In single-selection mode, moving the current item expands it and collapses the
 * former one unless that one is an ancestor.
 */
#include "analysis/outlinetree.h"

#include "shell/editorcontrol.h"
#include "shell/settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>

OutlineTree::OutlineTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, &OutlineTree::onCurrentItemChanged);
}

void OutlineTree::setIconProvider(std::function<QIcon(const QString &)> provider)
{
    m_icons = std::move(provider);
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
        // Walks up from the new item; e.g. moving from an instrument node to a label under it
        // finds the instrument among the ancestors, so it stays open.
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
    // Gives nullptr for an unknown key, including the empty one, which fill() never stores.
    return m_byKey.value(key, nullptr);
}

void OutlineTree::clearOutline()
{
    // The index goes first because clear() deletes the items it points to.
    m_byKey.clear();
    clear();
}

void OutlineTree::fill(const QList<OutlineNode> &nodes)
{
    m_byKey.clear();
    clear();
    // Greyed nodes take the palette's disabled text colour.
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    QList<QTreeWidgetItem *> roots;
    QList<QTreeWidgetItem *> toExpand;
    for (const OutlineNode &node : nodes) {
        auto *item = new QTreeWidgetItem(QStringList{node.text});
        if (!node.key.isEmpty())
            item->setData(0, KeyRole, node.key);
        if (node.hasValue)
            item->setData(0, ValueRole, node.value);
        if (!node.image.isEmpty() && m_icons)
            item->setIcon(0, m_icons(node.image));
        if (node.bold) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
        if (node.grey)
            item->setForeground(0, grey);
        // A node whose parentKey is empty, unknown or not yet filled becomes a root. With
        // duplicate keys, later children attach to the last item stored under that key.
        QTreeWidgetItem *parent = node.parentKey.isEmpty() ? nullptr : m_byKey.value(node.parentKey);
        if (parent)
            parent->addChild(item);
        else
            roots.append(item);
        if (!node.key.isEmpty())
            m_byKey.insert(node.key, item);
        if (node.expanded)
            toExpand.append(item);
    }
    // Roots are attached in one call, each already carrying its subtree.
    addTopLevelItems(roots);
    // Expansion waits until the items are in the tree, since QTreeWidgetItem::setExpanded does
    // nothing on an item with no tree.
    for (QTreeWidgetItem *item : std::as_const(toExpand))
        item->setExpanded(true);
}

void OutlineTree::BuildOutline(EditorControl *editor, int type)
{
    BuildOutline(editor->text(), type);
}

void OutlineTree::BuildOutline(const QString &text, int type)
{
    // Take the focus off the tree: a hidden control cannot hold it.
    const bool hadFocus = hasFocus();
    if (hadFocus && m_focusSink)
        m_focusSink->setFocus();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExpandOutline = Module1::GetBoolSetting(QStringLiteral("Options"), QStringLiteral("ExpandBrowse"), false);
    if (m_singleSelection != m_treeSingleSelection)
        m_singleSelection = m_treeSingleSelection;

    QWidget *panel = m_panel ? m_panel.data() : this;
    const bool wasHidden = panel->isHidden();
    panel->hide();
    // Shows the panel again if it was visible and restores the cursor on every way out of this
    // method.
    struct Restore {
        QWidget *panel;
        bool wasHidden;
        ~Restore()
        {
            if (!wasHidden)
                panel->show();
            QApplication::restoreOverrideCursor();
        }
    } restore{panel, wasHidden};

    OutlineResult result = OutlineScanners::Build(text, type, ExpandOutline);
    // A build that scans no instruments keeps the former spans.
    if (!result.instrumentsScanned) {
        result.InstrStart = m_result.InstrStart;
        result.InstrEnd = m_result.InstrEnd;
    }
    m_result = std::move(result);
    {
        // Blocking signals keeps onCurrentItemChanged from expanding or collapsing items while the
        // tree is filled and the first item is selected.
        const QSignalBlocker block(this);
        fill(m_result.nodes);
        // The "No elements found." node has an empty key, so it is never selected.
        if (topLevelItemCount() > 0 && !keyOf(topLevelItem(0)).isEmpty())
            setCurrentItem(topLevelItem(0));
    }
    // The panel is shown early here so it can take the focus; the later show from Restore has no
    // further effect.
    if (hadFocus && !wasHidden) {
        // Give the focus back; the panel must be visible to take it.
        panel->show();
        setFocus();
    }
    OutlineValid = true;
}
