#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointF>

class QTreeView;
class QMouseEvent;
class QWidget;

// In single selection a press on a node below an open one closes that one,
// moving the pressed row up while the button is down. The node closes once
// the view has taken the press, and the rest of the click, and the second
// click of a double click made on the same spot, follow the row, so that the
// click (or double click) ends on the node it began on.
//
// It watches the mouse on the view's viewport and hands the view each event
// moved with the row; the view's own mouse handlers get the moved events.
class RowFollowingClick : public QObject
{
public:
    // Follows the clicks of view, which owns it.
    explicit RowFollowingClick(QTreeView *view);

    // Closes the node: at once, or while a press is handled, when the view
    // has taken it.
    void collapse(const QModelIndex &index);
    // The current node moved from previous to current: closes previous
    // unless it encloses current.
    void leaveNode(const QModelIndex &previous, const QModelIndex &current);

    // The node the latest press (of any button) was made on, for a context
    // menu asked for where that press was: the press may have moved the
    // node's row away from under the pointer. Invalid elsewhere.
    QModelIndex pressedAt(const QPoint &pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hands a press to the view, and notes how far the pressed row moved
    // while it was handled.
    void press(QMouseEvent *event);
    // Hands a move, a release or a double click to the view, moved with the
    // row while the click lasts.
    void follow(QMouseEvent *event);

    QTreeView *m_view;
    QWidget *m_viewport;
    bool m_pressing = false;
    QList<QPersistentModelIndex> m_toCollapse;
    // How far the pressed row has moved since the click began.
    int m_shift = 0;
    QPointF m_pressAt;
    QPoint m_pressPos;
    QPersistentModelIndex m_pressed;
    quint64 m_pressTime = 0;
};
