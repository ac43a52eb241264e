#pragma once

class QTreeView;

// Hot tracking of a tree that has no delegate of its own (it is given one):
// while it is on, the item under the pointer is drawn underlined in the link
// colour.
namespace TreeHotTracking {

void setHotTracking(QTreeView *tree, bool on);
bool hotTracking(const QTreeView *tree);

} // namespace TreeHotTracking
