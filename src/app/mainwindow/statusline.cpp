#include "app/mainwindow/statusline.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

StatusLine::StatusLine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picStatus"));
    setFixedHeight(qMax(20, fontMetrics().height() + 6));
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblLine = new QLabel(this);
    m_lblLine->setObjectName(QStringLiteral("lblLine"));
    m_lblLine->setFixedWidth(qMax(100, fontMetrics().horizontalAdvance(QStringLiteral("Line 99999 Col 9999")) + 8));
    m_lblLine->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_lblLine->setIndent(6);
    m_lblStatus->setIndent(2);
    for (QLabel *l : {m_lblStatus, m_lblLine}) {
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
    }
    layoutLabels();
}

void StatusLine::layoutLabels()
{
    const int h = height() - 2;
    m_lblLine->setGeometry(width() - m_lblLine->width(), 1, m_lblLine->width(), h);
    const int w = qMax(0, m_lblLine->x() - 2 - 2);
    m_lblStatus->setGeometry(2, 1, w, h);
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

void StatusLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    const int x = m_lblLine->x();
    p.drawLine(x - 2, m_lblLine->y(), x - 2, m_lblLine->geometry().bottom());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(x - 1, m_lblLine->y(), x - 1, m_lblLine->geometry().bottom());
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            if (watched == m_lblStatus)
                Q_EMIT statusDoubleClicked();
            else if (watched == m_lblLine)
                Q_EMIT lineDoubleClicked();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            if (watched == m_lblLine)
                Q_EMIT searchMenuRequested(me->globalPosition().toPoint());
            else
                Q_EMIT workspaceMenuRequested(me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatusLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        Q_EMIT workspaceMenuRequested(event->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(event);
}
