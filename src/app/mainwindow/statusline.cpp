/*
 * Lays out the status bar's two labels, draws the lines around them and turns mouse actions on the
 * bar into signals. The constructor sizes the bar and the caret label from the font, and
 * layoutLabels places both labels again on each resize. paintEvent draws at the places that layout
 * gave. One event filter on both labels handles their double-clicks and right-button releases, and
 * mouseReleaseEvent covers the bar's area outside them.
 */
#include "app/mainwindow/statusline.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

StatusLine::StatusLine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    // At least 20 pixels, else the font's height with 3 pixels above and below.
    setFixedHeight(qMax(20, fontMetrics().height() + 6));
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_lineLabel = new QLabel(this);
    m_lineLabel->setObjectName(QStringLiteral("lineLabel"));
    // Sized once, for a wide caret text plus 8 pixels of margin, and never less than 100, so the
    // layout does not move as the text changes.
    m_lineLabel->setFixedWidth(qMax(100, fontMetrics().horizontalAdvance(QStringLiteral("Line 99999 Col 9999")) + 8));
    m_lineLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_lineLabel->setIndent(6);
    m_statusLabel->setIndent(2);
    for (QLabel *l : {m_statusLabel, m_lineLabel}) {
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
    }
    layoutLabels();
}

void StatusLine::layoutLabels()
{
    const int h = height() - 2;
    m_lineLabel->setGeometry(width() - m_lineLabel->width(), 1, m_lineLabel->width(), h);
    // The status label stops 4 pixels before the caret label to leave room for the separator. For
    // example, a 600-wide bar with a 150-wide caret label puts that label at 450, and the status
    // text spans 2 to 448. qMax keeps a very narrow bar from giving a negative width.
    const int w = qMax(0, m_lineLabel->x() - 2 - 2);
    m_statusLabel->setGeometry(2, 1, w, h);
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
    const int x = m_lineLabel->x();
    // The Mid line at x-2 and the Light line at x-1 fill the gap that layoutLabels leaves and give
    // the etched look.
    p.drawLine(x - 2, m_lineLabel->y(), x - 2, m_lineLabel->geometry().bottom());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(x - 1, m_lineLabel->y(), x - 1, m_lineLabel->geometry().bottom());
}

bool StatusLine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            if (watched == m_statusLabel)
                Q_EMIT statusDoubleClicked();
            else if (watched == m_lineLabel)
                Q_EMIT lineDoubleClicked();
            // Consumed, so the label itself does nothing more with the double-click.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            // Only the caret label asks for the search menu. A right-click on the status label
            // asks for the workspace menu, as the bar itself does.
            if (watched == m_lineLabel)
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
