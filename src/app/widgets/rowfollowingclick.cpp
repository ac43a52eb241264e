#include "app/widgets/rowfollowingclick.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyleHints>
#include <QTreeView>

#include <utility>

namespace {

// The view's own handling of an event of its viewport, as the viewport would
// hand it over (viewportEvent() is protected: a pointer to it taken through
// a class derived from the view calls it).
struct ViewportEvents : QAbstractScrollArea
{
    static bool deliver(QAbstractScrollArea *view, QEvent *event)
    {
        return (view->*&ViewportEvents::viewportEvent)(event);
    }
};

// Hands the view the event moved down by shift; what it accepts, the event
// accepts.
bool deliverShifted(QTreeView *view, QMouseEvent *event, int shift)
{
    const QPointF by(0, shift);
    QMouseEvent moved(event->type(), event->position() + by, event->scenePosition() + by,
                      event->globalPosition() + by, event->button(), event->buttons(), event->modifiers(),
                      event->pointingDevice());
    moved.setTimestamp(event->timestamp());
    const bool handled = ViewportEvents::deliver(view, &moved);
    event->setAccepted(moved.isAccepted());
    return handled;
}

} // namespace

RowFollowingClick::RowFollowingClick(QTreeView *view)
    : QObject(view)
    , m_view(view)
    , m_viewport(view->viewport())
{
    m_viewport->installEventFilter(this);
}

bool RowFollowingClick::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport as it was given: it goes on receiving events while the
    // view is destroyed, when the view can no longer be asked.
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool leftButton = event->type() == QEvent::MouseMove ? bool(mouse->buttons() & Qt::LeftButton)
                                                                   : mouse->button() == Qt::LeftButton;
        // Away from a click that moved its row, the view takes the event
        // as it comes.
        if (m_shift == 0 || !leftButton)
            return false;
        follow(mouse);
        return true;
    }
    default:
        return false;
    }
}

void RowFollowingClick::press(QMouseEvent *event)
{
    // The second press of a double click comes where the first one did,
    // while the row it was made on stands where the first one moved it.
    const bool secondClick = m_shift != 0 && event->button() == Qt::LeftButton
                             && event->timestamp() >= m_pressTime
                             && event->timestamp() - m_pressTime
                                    <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())
                             && (event->globalPosition() - m_pressAt).manhattanLength()
                                    <= QApplication::startDragDistance();
    if (!secondClick)
        m_shift = 0;
    m_pressAt = event->globalPosition();
    m_pressTime = event->timestamp();

    const QPersistentModelIndex pressed = m_view->indexAt((event->position() + QPointF(0, m_shift)).toPoint());
    const int top = m_view->visualRect(pressed).top();
    m_pressed = pressed;
    m_pressPos = event->position().toPoint();
    m_pressing = true;
    deliverShifted(m_view, event, m_shift);
    m_pressing = false;
    for (const QPersistentModelIndex &index : std::exchange(m_toCollapse, {}))
        if (index.isValid())
            m_view->collapse(index);
    if (pressed.isValid() && event->button() == Qt::LeftButton && m_view->visualRect(pressed).isValid())
        m_shift += m_view->visualRect(pressed).top() - top;
}

QModelIndex RowFollowingClick::pressedAt(const QPoint &pos) const
{
    if ((pos - m_pressPos).manhattanLength() > QApplication::startDragDistance())
        return QModelIndex();
    return m_pressed;
}

void RowFollowingClick::leaveNode(const QModelIndex &previous, const QModelIndex &current)
{
    if (!previous.isValid() || previous == current)
        return;
    for (QModelIndex p = current.parent(); p.isValid(); p = p.parent()) {
        if (p == previous)
            return;
    }
    collapse(previous);
}

void RowFollowingClick::collapse(const QModelIndex &index)
{
    if (m_pressing)
        m_toCollapse << QPersistentModelIndex(index);
    else
        m_view->collapse(index);
}

void RowFollowingClick::follow(QMouseEvent *event)
{
    deliverShifted(m_view, event, m_shift);
}
