#pragma once

#include "app/widgets/rowfollowingclick.h"
#include "core/csound/outlinescanners.h"
#include "core/document/doctypes.h"
#include "core/system/backgroundwork.h"

#include <QIcon>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <vector>

class EditorControl;

// The code outline tree (the side panel's outlineView): rebuilt as a whole
// from the editor's text, filled in one batch and drawn once it is filled.
//
// A large outline makes its items as they are needed: the roots at once, the
// children of a node when it is first expanded (itemExpanded, expandAll, a
// node that starts expanded) or found (findKey). Code that walks the tree
// reaches a node through findKey, or expands its parent first; an outline
// of up to kWholeTreeNodes nodes is made whole at once.
class OutlineTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Item data roles: the node's key and its value.
    enum Role { KeyRole = Qt::UserRole, ValueRole = Qt::UserRole + 1 };

    explicit OutlineTree(QWidget *parent = nullptr);

    // Hot tracking: the item under the pointer is shown underlined in the
    // link colour.
    void setHotTracking(bool on);
    bool hotTracking() const;
    // TreeSingleSelection: selecting a node expands it and collapses the one
    // selected before. Copied into the tree by every build.
    void setTreeSingleSelection(bool on) { m_treeSingleSelection = on; }
    bool treeSingleSelection() const { return m_treeSingleSelection; }
    bool singleSelection() const { return m_singleSelection; }

    // Rebuilds the outline from the editor's whole text for a document type
    // (Document::type): reads "ExpandBrowse", scans, fills the tree,
    // selects the first root and marks the outline valid.
    void buildOutline(EditorControl *editor, DocTypes::DocumentType type);
    // The same from a text.
    void buildOutline(const QString &text, DocTypes::DocumentType type);
    // Scans a document's text (UTF-8, as the editor is about to hold it) in
    // a thread of its own, for the next buildOutline of an editor that holds
    // exactly that text.
    // text is the same characters decoded (EditorControl::decode), or null.
    void scanAhead(const QByteArray &utf8, const QString &text, DocTypes::DocumentType type);
    // Replaces the tree's content by the nodes, in one batch.
    void fill(const QList<OutlineNode> &nodes);
    // Outlines up to this many nodes are made whole by fill().
    static constexpr int kWholeTreeNodes = 2000;
    // Empties the tree without a build (the outline switched off).
    void clearOutline();

    // Whether the outline matches the text: set by every build, cleared by
    // the main window on every change of the text that the program is not
    // rewriting.
    bool isOutlineValid() const { return m_outlineValid; }
    void invalidateOutline() { m_outlineValid = false; }
    // "ExpandBrowse" as read by the latest build.
    bool builtExpanded() const { return m_builtExpanded; }
    // Instrument spans and block comments of the latest build.
    const OutlineResult &lastResult() const { return m_result; }

    // The node with that key, or null; its ancestors and its children are
    // made if they were not yet.
    QTreeWidgetItem *findKey(const QString &key) const;
    // Expands every node, making the children not yet made first.
    void expandAll();
    static QString keyOf(const QTreeWidgetItem *item);
    static int valueOf(const QTreeWidgetItem *item);

Q_SIGNALS:
    // A right click (node: the node under the pointer, or null beside the
    // nodes) or the menu key (node: the selected node) asks for a pop-up at
    // globalPos.
    void popupRequested(QTreeWidgetItem *node, const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A build whose nodes come from scan(builtExpanded()); with busy, under
    // the busy pointer (a text with nothing in it takes no time, and the
    // pointer would be read from the desktop's theme for nothing).
    void build(const std::function<OutlineResult(bool)> &scan, bool busy);
    void onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    bool m_outlineValid = false;
    bool m_builtExpanded = false;
    bool m_treeSingleSelection = false;
    bool m_singleSelection = false;
    RowFollowingClick *m_rowFollowing = new RowFollowingClick(this);
    // Makes the items of a node's children (and what starts expanded below
    // them) unless they exist.
    void makeChildren(int index);
    void makeChildren(QTreeWidgetItem *item);
    // The same for every node below item.
    void makeSubtree(QTreeWidgetItem *item);
    QTreeWidgetItem *makeItem(int index);
    QList<QTreeWidgetItem *> childItems(int index) const;
    void forgetNodes();

    OutlineResult m_result;
    // A scan worked out ahead: the text, its type and the "ExpandBrowse" it
    // was scanned with.
    struct Ahead {
        QByteArray bytes;
        DocTypes::DocumentType type = DocTypes::TypeText;
        bool expand = false;
        BackgroundWork<OutlineResult> result;
    };
    Ahead m_ahead;
    // The nodes shown, each node's parent (-1 for a root), the children of
    // node i as m_children[m_childStart[i] .. m_childStart[i + 1]), the item
    // made for each node (null until needed) and whether its children's
    // items exist.
    QList<OutlineNode> m_nodes;
    std::vector<int> m_parent;
    std::vector<int> m_childStart;
    std::vector<int> m_children;
    std::vector<QTreeWidgetItem *> m_items;
    std::vector<char> m_childrenMade;
    // Node of each key, filled on the first lookup.
    mutable QHash<QString, int> m_indexOfKey;
    mutable qsizetype m_keyIndexed = 0;
    QHash<QString, QIcon> m_icons;
    QColor m_grey;
};
