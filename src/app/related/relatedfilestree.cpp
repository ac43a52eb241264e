/*
 * Shows the files related to a document in a tree, as found by a background search, with each
 * file's included files nested under it. startSearch and searchAhead launch the search early.
 * refreshRelated marks the result as wanted, and once the search finishes it is shown through
 * showSearched, setRelations and fillRelatedTree. Every node keeps its path in PathRole, which
 * opening, the Shell submenu and finding the document's own node read back. The context menu is
 * built on first use, and its target node is reset whenever the tree is refilled or cleared.
 */
#include "app/related/relatedfilestree.h"

#include "app/widgets/icons.h"
#include "core/document/doctypes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

QString imageKey(const RelatedFile &file)
{
    // A missing file always gets the not-found icon, whatever its type. Types without an icon of
    // their own get the new-file icon.
    if (!file.exists)
        return QStringLiteral("notfound");
    switch (file.type) {
    case DocTypes::TypeOrchestra: return QStringLiteral("orchestra");
    case DocTypes::TypeScore: return QStringLiteral("score");
    case DocTypes::TypeUnified: return QStringLiteral("csd");
    case DocTypes::TypeSound: return QStringLiteral("sound");
    default: return QStringLiteral("new");
    }
}

} // namespace

RelatedFilesTree::RelatedFilesTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("relatedView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::currentItemChanged, this, &RelatedFilesTree::followSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { Q_EMIT nodeClicked(pathOf(node)); });
}

void RelatedFilesTree::makePopup()
{
    // Made for the first pop-up. The target is kept until the next pop-up:
    // a command chosen from the menu runs after it has closed.
    if (m_popup)
        return;
    m_popup = new QMenu(this);
    QAction *open = m_popup->addAction(QStringLiteral("&Open"));
    m_popup->setDefaultAction(open);
    // The actions read m_target when they are triggered, not when the menu is built, so one menu
    // serves every node.
    connect(open, &QAction::triggered, this, [this] { openNode(m_target); });
    m_popup->addSeparator();
    m_shell = m_popup->addMenu(QStringLiteral("&Shell"));
    const auto add = [this](const QString &caption, ShellCommand command) {
        QAction *item = m_shell->addAction(caption);
        connect(item, &QAction::triggered, this, [this, command] {
            const QString path = pathOf(m_target);
            if (!path.isEmpty())
                Q_EMIT shellCommandRequested(command, path);
        });
    };
    add(QStringLiteral("&Open"), ShellCommand::Open);
    add(QStringLiteral("Open &with..."), ShellCommand::OpenWith);
    m_shell->addSeparator();
    add(QStringLiteral("&Move to..."), ShellCommand::MoveTo);
    add(QStringLiteral("&Copy to..."), ShellCommand::CopyTo);
    add(QStringLiteral("&Rename..."), ShellCommand::Rename);
    add(QStringLiteral("&Delete..."), ShellCommand::Delete);
    m_shell->addSeparator();
    add(QStringLiteral("Open con&tainer"), ShellCommand::OpenContainer);
    m_shell->addSeparator();
    add(QStringLiteral("&Properties"), ShellCommand::Properties);
}

QString RelatedFilesTree::pathOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

RelatedFilesTree::~RelatedFilesTree()
{
    cancelSearch();
}

void RelatedFilesTree::startSearch(const QString &documentPath, const QByteArray &bytes)
{
    cancelSearch();
    // The settings the search reads are read here; the rest is files.
    auto search = std::make_shared<RelatedFilesSearch>();
    // Only non-null bytes are handed to the search. refreshRelated passes a null array, so it
    // never supplies document text.
    if (!bytes.isNull())
        search->setDocumentBytes(documentPath, bytes);
    m_searchPath = documentPath;
    // The job captures the shared search object by value, which keeps the object alive as long as
    // the job. showSearched runs here when the job ends.
    m_search.start(
        [search, documentPath](const BackgroundWork<RelatedFiles>::CancelCheck &canceled) {
            search->setCancelCheck(canceled);
            return search->search(documentPath);
        },
        this, [this] { showSearched(); });
}

void RelatedFilesTree::cancelSearch()
{
    // Clearing m_wanted first keeps a result that arrives after the cancel from being shown.
    m_wanted = false;
    m_search.cancel();
    m_searchPath.clear();
}

void RelatedFilesTree::searchAhead(const QString &documentPath, const QByteArray &bytes)
{
    // This does what startSearch does and leaves m_wanted unset, so the result waits until
    // refreshRelated asks for it.
    startSearch(documentPath, bytes);
}

QTreeWidgetItem *RelatedFilesTree::documentNode(const QList<QTreeWidgetItem *> &roots) const
{
    if (m_documentPath.isEmpty())
        return nullptr;
    // Names compared as the file system compares them: letter case counts.
    const QString wanted = QDir::cleanPath(QFileInfo(m_documentPath).absoluteFilePath());
    for (QTreeWidgetItem *root : roots)
        if (pathOf(root) == wanted)
            return root;
    return nullptr;
}

void RelatedFilesTree::setShownDocument(const QString &documentPath)
{
    m_documentPath = documentPath;
    QList<QTreeWidgetItem *> roots;
    for (int i = 0; i < topLevelItemCount(); ++i)
        roots << topLevelItem(i);
    QTreeWidgetItem *node = documentNode(roots);
    if (!node || node == currentItem())
        return;
    // A tree kept across the opening: its nodes stay as they are.
    const QSignalBlocker block(this);
    setCurrentItem(node);
}

void RelatedFilesTree::refreshRelated(const QString &documentPath)
{
    m_documentPath = documentPath;
    // A search already started for the same path is reused. A different path, or no search at all,
    // starts a new one without document bytes.
    if (!m_search.isValid() || m_searchPath != documentPath)
        startSearch(documentPath, QByteArray());
    m_wanted = true;
    // While the search is still running, the finish callback calls showSearched later and then
    // finds m_wanted set.
    if (m_search.isFinished())
        showSearched();
}

void RelatedFilesTree::showSearched()
{
    if (!m_wanted || !m_search.isFinished())
        return;
    // A search that failed (short of memory) shows nothing.
    RelatedFiles found = m_search.take().value_or(RelatedFiles());
    m_wanted = false;
    // Clearing m_searchPath makes the next refreshRelated start a fresh search, even for the same
    // document.
    m_searchPath.clear();
    setRelations(std::move(found));
    Q_EMIT relatedShown();
}

void RelatedFilesTree::setRelations(RelatedFiles relations)
{
    m_relations = std::move(relations);
    fillRelatedTree();
}

void RelatedFilesTree::clearRelated()
{
    cancelSearch();
    m_relations.clearRelatedFiles();
    // The target is reset together with the nodes, so the pop-up's actions never reach a deleted
    // node.
    m_target = nullptr;
    clear();
}

QTreeWidgetItem *RelatedFilesTree::makeNode(const RelatedFile &file) const
{
    auto *node = new QTreeWidgetItem;
    node->setText(0, file.displayName);
    node->setData(0, PathRole, file.fileName);
    node->setIcon(0, Icons::icon(imageKey(file)));
    // Missing files are drawn in the disabled text colour, but their item flags are left as they
    // are.
    if (!file.exists)
        node->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    return node;
}

void RelatedFilesTree::addIncludeNodes(const RelatedFile &file, QTreeWidgetItem *parent)
{
    QList<QTreeWidgetItem *> children;
    children.reserve(qsizetype(file.includedFiles.size()));
    for (const RelatedFile &included : file.includedFiles) {
        QTreeWidgetItem *node = makeNode(included);
        addIncludeNodes(included, node);
        children << node;
    }
    parent->addChildren(children);
}

void RelatedFilesTree::fillRelatedTree()
{
    // The old target is dropped before clear deletes the nodes it could point to.
    m_target = nullptr;
    if (m_relations.isEmpty()) {
        clear();
        return;
    }
    // The tree is drawn again once, whole, when it is filled; nothing else
    // around it changes.
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);

    clear();
    // The single-selection mode that followSelection checks is taken from m_treeSingleSelection
    // each time the tree is filled.
    m_singleSelection = m_treeSingleSelection;
    QList<QTreeWidgetItem *> roots;
    roots.reserve(qsizetype(m_relations.relatedFiles.size()));
    for (const RelatedFile &entry : m_relations.relatedFiles) {
        QTreeWidgetItem *node = makeNode(entry);
        addIncludeNodes(entry, node);
        roots << node;
    }
    // The document's own file, else the first file found.
    QTreeWidgetItem *first = documentNode(roots);
    if (!first)
        first = roots.first();
    // The roots in order of their names; each file's references keep theirs.
    std::stable_sort(roots.begin(), roots.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    {
        // Signals are blocked so that selecting the starting node does not run followSelection.
        const QSignalBlocker block(this);
        addTopLevelItems(roots);
        expandAll();
        // Wherever the order put it.
        setCurrentItem(first);
    }

    if (updates)
        setUpdatesEnabled(true);
}

void RelatedFilesTree::followSelection(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (!m_singleSelection)
        return;
    // m_rowFollowing is told which row is left and which is entered. The new node is expanded so
    // its includes show.
    m_rowFollowing->leaveNode(indexFromItem(previous), indexFromItem(current));
    if (current)
        current->setExpanded(true);
}

void RelatedFilesTree::openNode(QTreeWidgetItem *node)
{
    const QString path = pathOf(node);
    if (!path.isEmpty())
        Q_EMIT openRequested(path);
}

void RelatedFilesTree::popupFor(QTreeWidgetItem *node, const QPoint &globalPos)
{
    if (!node)
        return;
    m_target = node;
    setCurrentItem(node);
    // A node without a path disables every menu action, the Shell submenu's entry included.
    const bool found = !pathOf(node).isEmpty();
    makePopup();
    for (QAction *item : m_popup->actions())
        item->setEnabled(found);
    // The default action is placed under the given position.
    m_popup->popup(globalPos, m_popup->defaultAction());
}

void RelatedFilesTree::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click acts on the node under the pointer; the menu key on the
    // selected node.
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A row that m_rowFollowing recorded as pressed wins over the row under the pointer.
        const QModelIndex pressed = m_rowFollowing->pressedAt(event->pos());
        popupFor(pressed.isValid() ? itemFromIndex(pressed) : itemAt(event->pos()), event->globalPos());
    } else if (QTreeWidgetItem *node = currentItem()) {
        const QRect r = visualItemRect(node);
        // When the row has no valid rectangle, the menu opens at the viewport's origin.
        popupFor(node, viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint()));
    }
    event->accept();
}

void RelatedFilesTree::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Return, Enter and Space open the current node in place of the view's default handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentItem()) {
        openNode(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void RelatedFilesTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    // A node is opened only when the left-button double-click lands on an item, not on empty
    // space.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        openNode(currentItem());
}
