#pragma once

#include "app/widgets/rowfollowingclick.h"
#include "core/csound/relatedfiles.h"
#include "core/system/backgroundwork.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>

class QMenu;

// The related-files tree of the side panel: one root for each file that goes
// with the document (sorted by name), below each the files it refers to, in
// the order of their references. It holds the latest search result, with its
// lock, and its pop-up menu; what the menu's commands do is the main
// window's, reached through the signals.
class RelatedFilesTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Item data: the file's path (empty for a name that names no file).
    enum Role { PathRole = Qt::UserRole };

    // The pop-up's shell commands.
    enum class ShellCommand { Open, OpenWith, MoveTo, CopyTo, Rename, Delete, OpenContainer, Properties };
    Q_ENUM(ShellCommand)

    explicit RelatedFilesTree(QWidget *parent = nullptr);
    ~RelatedFilesTree() override;

    // Selecting a node expands it and collapses the one selected before;
    // taken by each fill.
    void setTreeSingleSelection(bool on) { m_treeSingleSelection = on; }

    // The latest search result and its lock.
    RelatedFiles &relations() { return m_relations; }
    const RelatedFiles &relations() const { return m_relations; }
    bool isLocked() const { return m_relations.locked; }
    void setLocked(bool on) { m_relations.locked = on; }

    // A new search for the document at documentPath, shown when it is done:
    // the search runs in a thread of its own and the tree is filled from its
    // result; a newer search, a new document or the tree's end discards it.
    void refreshRelated(const QString &documentPath);
    // Starts the search for a document about to be opened, for the next
    // refreshRelated of the same path; bytes are the document's text as its
    // file holds it (the search reads that file otherwise).
    void searchAhead(const QString &documentPath, const QByteArray &bytes = QByteArray());
    // The document shown, whose node is the selected one: after each fill,
    // and at once in a tree kept across the opening.
    void setShownDocument(const QString &documentPath);
    // Whether a search is still to be shown.
    bool isSearching() const { return m_wanted; }
    // Replaces the result and shows it.
    void setRelations(RelatedFiles relations);
    // A new document: the result's list and the tree are emptied.
    void clearRelated();
    // Rebuilds the tree from the result.
    void fillRelatedTree();

    static QString pathOf(const QTreeWidgetItem *item);
    // The node the pop-up's commands act on while it is open.
    QTreeWidgetItem *popupTarget() const { return m_target; }
    QMenu *popupMenu() { makePopup(); return m_popup; }
    QMenu *shellMenu() { makePopup(); return m_shell; }
    // Opens the pop-up for the node at globalPos (null: nothing happens).
    void popupFor(QTreeWidgetItem *node, const QPoint &globalPos);

Q_SIGNALS:
    // The result of the search that refreshRelated asked for is shown.
    void relatedShown();
    // Open the file (double click, Enter, Space, the pop-up's "&Open"): a
    // document or a sound, the main window decides. Never for a name that
    // names no file.
    void openRequested(const QString &path);
    // A node was clicked: its file's information (empty path: none).
    void nodeClicked(const QString &path);
    void shellCommandRequested(RelatedFilesTree::ShellCommand command, const QString &path);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void addIncludeNodes(const RelatedFile &file, QTreeWidgetItem *parent);
    QTreeWidgetItem *makeNode(const RelatedFile &file) const;
    void openNode(QTreeWidgetItem *node);
    void makePopup();
    void followSelection(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    // The root of the document shown, among roots; null when none is.
    QTreeWidgetItem *documentNode(const QList<QTreeWidgetItem *> &roots) const;

    void startSearch(const QString &documentPath, const QByteArray &bytes);
    void cancelSearch();
    void showSearched();

    RelatedFiles m_relations;
    // The latest search, for which document, and whether its result is to
    // be shown when it comes.
    QString m_searchPath;
    QString m_documentPath;
    BackgroundWork<RelatedFiles> m_search;
    bool m_wanted = false;
    bool m_treeSingleSelection = false;
    bool m_singleSelection = false;
    QMenu *m_popup = nullptr;
    QMenu *m_shell = nullptr;
    QTreeWidgetItem *m_target = nullptr;
    RowFollowingClick *m_rowFollowing = new RowFollowingClick(this);
};
