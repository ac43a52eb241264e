#pragma once

#include "app/widgets/rowfollowingclick.h"

#include <QTreeWidget>

// The Code Repository's tree. In single selection a click on a group below
// an open one closes that one while the button is down; the click follows
// the row it was made on.
class RepositoryTree : public QTreeWidget
{
public:
    explicit RepositoryTree(QWidget *parent = nullptr) : QTreeWidget(parent) {}

    // Closes the node: at once, or once the press being handled is taken.
    void collapseFollowing(QTreeWidgetItem *item) { m_rowFollowing->collapse(indexFromItem(item)); }

private:
    RowFollowingClick *m_rowFollowing = new RowFollowingClick(this);
};
