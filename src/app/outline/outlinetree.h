#pragma once

#include "core/csound/outlinescanners.h"

#include <QIcon>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class EditorControl;

// The code outline tree (the side panel's outlineView): rebuilt as a whole
// from the editor's text, filled in one batch while hidden.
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
    bool hotTracking() const { return m_hotTracking; }
    // The control hidden during a build (the side panel); the tree itself
    // when not set.
    void setPanel(QWidget *panel);
    // Where the keyboard focus goes while the tree is hidden (the status bar).
    void setFocusSink(QWidget *widget);
    // TreeSingleSelection: selecting a node expands it and collapses the one
    // selected before. Copied into the tree by every build.
    void setTreeSingleSelection(bool on) { m_treeSingleSelection = on; }
    bool treeSingleSelection() const { return m_treeSingleSelection; }
    bool singleSelection() const { return m_singleSelection; }

    // Rebuilds the outline from the editor's whole text for a document type
    // (Document::type): reads "ExpandBrowse", scans, fills the tree,
    // selects the first root and marks the outline valid.
    void buildOutline(EditorControl *editor, int type);
    // The same from a text.
    void buildOutline(const QString &text, int type);
    // Replaces the tree's content by the nodes, in one batch.
    void fill(const QList<OutlineNode> &nodes);
    // Empties the tree without a build (the outline switched off).
    void clearOutline();

    // OutlineValid: the outline matches the text. Cleared by the main window
    // on every change of the text that the program is not rewriting.
    bool OutlineValid = false;
    // ExpandOutline: "ExpandBrowse" as read by the latest build.
    bool ExpandOutline = false;
    // Instrument spans and block comments of the latest build.
    const OutlineResult &lastResult() const { return m_result; }

    // The node with that key, or null.
    QTreeWidgetItem *findKey(const QString &key) const;
    static QString keyOf(const QTreeWidgetItem *item);
    static int valueOf(const QTreeWidgetItem *item);

Q_SIGNALS:
    // A right click (node: the node under the pointer, or null beside the
    // nodes) or the menu key (node: the selected node) asks for a pop-up at
    // globalPos.
    void popupRequested(QTreeWidgetItem *node, const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A build whose nodes come from scan(ExpandOutline).
    void build(const std::function<OutlineResult(bool)> &scan);
    void onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    bool m_hotTracking = false;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_focusSink;
    bool m_treeSingleSelection = false;
    bool m_singleSelection = false;
    OutlineResult m_result;
    QHash<QString, QTreeWidgetItem *> m_byKey;
};
