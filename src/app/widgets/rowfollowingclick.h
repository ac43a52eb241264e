#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QPointF>

#include <functional>

class QTreeView;
class QMouseEvent;

// In single selection a press on a node below an open one closes that one,
// moving the pressed row up while the button is down. The node closes once
// the view has taken the press, and the rest of the click, and the second
// click of a double click made on the same spot, follow the row, so that the
// click (or double click) ends on the node it began on.
class RowFollowingClick
{
public:
    explicit RowFollowingClick(QTreeView *view) : m_view(view) {}

    // Closes the node: at once, or while a press is handled, when the view
    // has taken it.
    void collapse(const QModelIndex &index);

    // Hands a press to handle() as the view is to take it, and notes how far
    // the pressed row moved while it was handled.
    void press(QMouseEvent *event, const std::function<void(QMouseEvent *)> &handle);
    // Hands a move, a release or a double click to handle(), moved with the
    // row while the click lasts.
    void follow(QMouseEvent *event, const std::function<void(QMouseEvent *)> &handle);
    // The node the latest press (of any button) was made on, for a context
    // menu asked for where that press was: the press may have moved the
    // node's row away from under the pointer. Invalid elsewhere.
    QModelIndex pressedAt(const QPoint &pos) const;

private:
    QTreeView *m_view;
    bool m_pressing = false;
    QList<QPersistentModelIndex> m_toCollapse;
    // How far the pressed row has moved since the click began.
    int m_shift = 0;
    QPointF m_pressAt;
    QPoint m_pressPos;
    QPersistentModelIndex m_pressed;
    quint64 m_pressTime = 0;
};
