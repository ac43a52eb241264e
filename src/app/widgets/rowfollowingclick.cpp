#include "app/widgets/rowfollowingclick.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyleHints>
#include <QTreeView>

#include <utility>

namespace {

// Hands handle() the event moved down by shift; what it accepts, the event
// accepts.
void handleShifted(QMouseEvent *event, int shift, const std::function<void(QMouseEvent *)> &handle)
{
    const QPointF by(0, shift);
    QMouseEvent moved(event->type(), event->position() + by, event->scenePosition() + by,
                      event->globalPosition() + by, event->button(), event->buttons(), event->modifiers(),
                      event->pointingDevice());
    moved.setTimestamp(event->timestamp());
    handle(&moved);
    event->setAccepted(moved.isAccepted());
}

} // namespace

void RowFollowingClick::press(QMouseEvent *event, const std::function<void(QMouseEvent *)> &handle)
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
    handleShifted(event, m_shift, handle);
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

void RowFollowingClick::collapse(const QModelIndex &index)
{
    if (m_pressing)
        m_toCollapse << QPersistentModelIndex(index);
    else
        m_view->collapse(index);
}

void RowFollowingClick::follow(QMouseEvent *event, const std::function<void(QMouseEvent *)> &handle)
{
    const bool leftButton = event->type() == QEvent::MouseMove ? bool(event->buttons() & Qt::LeftButton)
                                                               : event->button() == Qt::LeftButton;
    if (m_shift == 0 || !leftButton) {
        handle(event);
        return;
    }
    handleShifted(event, m_shift, handle);
}
