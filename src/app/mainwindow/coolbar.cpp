/*
 * Lays out bands in rows, using a vertical layout of horizontal row layouts that refresh()
 * rebuilds from the band list after every change. Each band's width, new-row flag and visibility
 * are the only state the layout is built from. Band indices start at 1; band() returns null
 * outside 1..count, so the getters then return defaults. Each band's host holds a hidden caption
 * label, the child and a grip widget watched by this bar's event filter. A press on a grip starts
 * a drag, each move either shifts the band to another row or trades width with the band before it,
 * and the release ends the drag.
 */
#include "app/mainwindow/coolbar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
// The strip at the start of a band that holds its grip, in pixels.
constexpr int kGripWidth = 6;
// The narrowest a band with nothing in it can be.
constexpr int kEmptyBandWidth = 24;
} // namespace

CoolBar::CoolBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CoolBar1"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(2, 1, 2, 1);
    m_rows->setSpacing(1);
    // The bar's height is fixed at what its rows ask for; only its width follows the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CoolBar::addBand(const QString &key, QWidget *child, const QString &tag, int width, bool newRow, int minHeight)
{
    Band b;
    b.key = key;
    b.tag = tag;
    b.width = width;
    b.newRow = newRow;
    b.minHeight = minHeight;
    b.child = child;
    // The host is a child of the bar, so it lives as long as the bar does; refresh() only moves it
    // between row layouts.
    b.host = new QWidget(this);
    b.host->setObjectName(QStringLiteral("band_") + key);
    auto *h = new QHBoxLayout(b.host);
    h->setSpacing(4);
    h->setContentsMargins(kGripWidth, 0, 2, 0);
    // The grip lies over the strip the layout leaves free at the band's
    // start; the bar draws it and handles its drags.
    b.grip = new QWidget(b.host);
    b.grip->setObjectName(QStringLiteral("grip_") + key);
    b.grip->setCursor(Qt::SizeAllCursor);
    // The grip starts with height 0. The Resize branch of eventFilter stretches it to the host's
    // height whenever the host is resized.
    b.grip->setGeometry(0, 0, kGripWidth, 0);
    // The grip is filtered for its mouse events and the host for its resizes.
    b.grip->installEventFilter(this);
    b.host->installEventFilter(this);
    b.caption = new QLabel(b.host);
    b.caption->setVisible(false);
    h->addWidget(b.caption);
    if (child) {
        child->setParent(b.host);
        h->addWidget(child, 1);
    }
    m_bands << b;
    refresh();
    // Returns the new band's index, which is the count after appending, so the first band gets 1.
    return int(m_bands.size());
}

const CoolBar::Band *CoolBar::band(int index) const
{
    return index >= 1 && index <= m_bands.size() ? &m_bands[index - 1] : nullptr;
}

CoolBar::Band *CoolBar::band(int index)
{
    return index >= 1 && index <= m_bands.size() ? &m_bands[index - 1] : nullptr;
}

int CoolBar::bandIndex(const QString &key) const
{
    for (int i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].key == key)
            return i + 1;
    // Returns 0 when no band has the key, and every getter treats 0 as no band.
    return 0;
}

QWidget *CoolBar::bandChild(int index) const { return band(index) ? band(index)->child : nullptr; }
QWidget *CoolBar::bandGrip(int index) const { return band(index) ? band(index)->grip : nullptr; }
int CoolBar::bandWidth(int index) const { return band(index) ? band(index)->width : 0; }
bool CoolBar::bandNewRow(int index) const { return band(index) && band(index)->newRow; }
bool CoolBar::isBandVisible(int index) const { return band(index) && band(index)->visible; }
int CoolBar::bandMinHeight(int index) const { return band(index) ? band(index)->minHeight : 0; }
QString CoolBar::bandTag(int index) const { return band(index) ? band(index)->tag : QString(); }
QString CoolBar::bandCaption(int index) const { return band(index) ? band(index)->caption->text() : QString(); }

void CoolBar::setBandWidth(int index, int width)
{
    if (Band *b = band(index)) {
        // A negative width is stored as 0.
        b->width = qMax(0, width);
        refresh();
    }
}

void CoolBar::setBandNewRow(int index, bool on)
{
    if (Band *b = band(index)) {
        b->newRow = on;
        refresh();
    }
}

void CoolBar::setBandVisible(int index, bool on)
{
    if (Band *b = band(index)) {
        b->visible = on;
        refresh();
    }
}

void CoolBar::setBandMinHeight(int index, int height)
{
    if (Band *b = band(index)) {
        b->minHeight = qMax(0, height);
        refresh();
    }
}

void CoolBar::setBandCaption(int index, const QString &caption)
{
    if (Band *b = band(index)) {
        b->caption->setText(caption);
        // Only the label is shown or hidden; the host's own layout makes room for it, with no
        // refresh.
        b->caption->setVisible(!caption.isEmpty());
    }
}

int CoolBar::visibleBandCount() const
{
    int n = 0;
    for (const Band &b : m_bands)
        n += b.visible ? 1 : 0;
    return n;
}

int CoolBar::rowCount() const
{
    int rows = 0;
    bool first = true;
    for (const Band &b : m_bands) {
        if (!b.visible)
            continue;
        // The first visible band opens a row whatever its flag. For example, visible bands flagged
        // false, true, false give 2 rows, and hidden bands are not counted at all.
        if (first || b.newRow)
            ++rows;
        first = false;
    }
    return rows;
}

void CoolBar::refresh()
{
    // Take the old rows apart (the band hosts stay), then build them again.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    QHBoxLayout *row = nullptr;
    QList<QWidget *> lastInRow;
    for (Band &b : m_bands) {
        b.host->setVisible(b.visible);
        if (!b.visible)
            continue;
        // As in rowCount(), the first visible band starts a row even without its flag.
        if (!row || b.newRow) {
            row = new QHBoxLayout;
            row->setSpacing(2);
            m_rows->addLayout(row);
            // There is one slot per row, overwritten with each host added, so it ends holding the
            // row's last band.
            lastInRow << nullptr;
        }
        b.host->setMinimumHeight(b.minHeight);
        // Every band is first fixed at its stored width.
        b.host->setMinimumWidth(b.width);
        b.host->setMaximumWidth(b.width);
        row->addWidget(b.host);
        lastInRow.last() = b.host;
    }
    // The last band of each row takes the rest of the row.
    for (QWidget *host : std::as_const(lastInRow)) {
        if (!host)
            continue;
        host->setMaximumWidth(QWIDGETSIZE_MAX);
        host->setMinimumWidth(0);
        // Every row is searched for the host, since the row index is not kept with it.
        for (int r = 0; r < m_rows->count(); ++r) {
            auto *rowLayout = static_cast<QHBoxLayout *>(m_rows->itemAt(r)->layout());
            const int at = rowLayout->indexOf(host);
            if (at >= 0)
                rowLayout->setStretch(at, 1);
        }
    }
    // The bar's height may change with the number of rows, so its geometry is announced again.
    m_rows->invalidate();
    updateGeometry();
    update();
}

void CoolBar::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuRequested(event->globalPos());
    event->accept();
}

void CoolBar::paintEvent(QPaintEvent *)
{
    // An etched line under each row and a grip at the start of each band.
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    for (const Band &b : m_bands) {
        if (!b.visible || !b.host->isVisible())
            continue;
        const QRect r = b.host->geometry();
        // Draws a dot every 3 pixels, each a 2 by 2 mid-colour square with a light top-left pixel.
        // For a host from top 0 to bottom 19, y runs 4, 7, 10, 13: four dots.
        for (int y = r.top() + 4; y < r.bottom() - 3; y += 3) {
            p.fillRect(QRect(r.left() + 1, y, 2, 2), shadow);
            p.fillRect(QRect(r.left() + 1, y, 1, 1), light);
        }
    }
    p.setPen(shadow);
    // A dark line above a light one gives the etched edge.
    p.drawLine(0, height() - 2, width(), height() - 2);
    p.setPen(light);
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- Grip drags ------------------------------------------------------------

bool CoolBar::startsRow(int index) const
{
    const Band *b = band(index);
    // An unknown band, or one with the flag, starts a row. Otherwise a band starts one only when
    // every band before it is hidden.
    if (!b || b->newRow)
        return true;
    for (int i = index - 1; i >= 1; --i)
        if (band(i)->visible)
            return false;
    return true;
}

int CoolBar::previousInRow(int index) const
{
    if (startsRow(index))
        return 0;
    // Any visible band found is in the same row, because this band has no new-row flag.
    for (int i = index - 1; i >= 1; --i)
        if (band(i)->visible)
            return i;
    return 0;
}

int CoolBar::nextInRow(int index) const
{
    // The first visible band after index decides: if that band has the flag, the row ends at
    // index. Hidden bands in between are skipped.
    for (int i = index + 1; i <= bandCount(); ++i) {
        if (!band(i)->visible)
            continue;
        return band(i)->newRow ? 0 : i;
    }
    return 0;
}

int CoolBar::minimumBandWidth(int index) const
{
    const Band *b = band(index);
    if (!b)
        return 0;
    // The host layout's minimum covers the grip margin, the caption and the child's minimum; even
    // an empty band keeps 24.
    return qMax(kEmptyBandWidth, b->host->layout()->minimumSize().width());
}

void CoolBar::settleLayout()
{
    // Activating the parent's layout first gives the bar its final size before its rows are
    // placed, so the host geometry read in dragTo is current.
    if (QWidget *parent = parentWidget(); parent && parent->layout())
        parent->layout()->activate();
    m_rows->activate();
}

void CoolBar::startDrag(int index, const QPoint &pos)
{
    // Widths are recorded at press time. Each move works from these and the total mouse offset, so
    // repeated moves do not add up errors.
    m_drag.band = index;
    m_drag.start = pos;
    const int previous = previousInRow(index);
    m_drag.previousWidth = previous ? band(previous)->width : 0;
    m_drag.ownWidth = band(index)->width;
    // For the last band of a row, the width on screen differs from the stored one.
    m_drag.ownShown = band(index)->host->width();
}

bool CoolBar::moveToRowAbove(int index)
{
    // The first band, or a band in the middle of a row, cannot move up.
    if (!startsRow(index) || index == 1)
        return false;
    bool bandBefore = false;
    for (int i = index - 1; i >= 1 && !bandBefore; --i)
        bandBefore = band(i)->visible;
    if (!bandBefore)
        return false;
    // The bands after it stay on their row.
    if (const int next = nextInRow(index))
        band(next)->newRow = true;
    band(index)->newRow = false;
    return true;
}

bool CoolBar::moveToRowBelow(int index)
{
    if (!startsRow(index)) {
        // Once this band has the flag, the bands after it in the row, which have none, follow it
        // onto the new row.
        band(index)->newRow = true;
        return true;
    }
    // A band leading a row that has others would have to come after them, which the fixed order
    // forbids.
    if (nextInRow(index))
        return false; // its row's other bands cannot come before it
    for (int i = index + 1; i <= bandCount(); ++i) {
        if (band(i)->visible) {
            // The next visible band must carry the flag here. Clearing it merges that row into
            // this band's row, with this band at its start.
            band(i)->newRow = false;
            return true;
        }
    }
    return false;
}

void CoolBar::dragTo(const QPoint &pos)
{
    const int index = m_drag.band;
    const Band *b = band(index);
    if (!b)
        return;
    const QRect row = b->host->geometry();
    bool moved = false;
    // Leaving the host's rectangle vertically moves the band between rows; inside it, horizontal
    // movement trades width.
    if (pos.y() < row.top())
        moved = moveToRowAbove(index);
    else if (pos.y() > row.bottom())
        moved = moveToRowBelow(index);
    // After a row move, the drag restarts from pos, so the new widths and geometry become its
    // base.
    if (moved) {
        refresh();
        settleLayout();
        startDrag(index, pos);
        return;
    }
    const int previous = previousInRow(index);
    // The first band of a row has no band to trade with, so horizontal moves do nothing.
    if (!previous)
        return;
    // The band's start follows the mouse: the band before takes what this
    // one gives up, or gives what this one takes.
    // Neither band goes below what its content needs (one that is already
    // narrower is not narrowed further); the last band of a row gives what
    // it shows.
    const int ownRoom = nextInRow(index) ? m_drag.ownWidth : m_drag.ownShown;
    const int lowest = qMin(m_drag.previousWidth, minimumBandWidth(previous));
    const int highest = qMax(m_drag.previousWidth, m_drag.previousWidth + ownRoom - minimumBandWidth(index));
    // Take a previous band 100 wide (min 40) and this band 120 wide (min 50), in the middle of a
    // row. The bounds are 40 and 170. A drag of +100 gives the previous band 170 and this band 50;
    // a drag of -80 gives 40 and 180.
    const int previousWidth = qBound(lowest, m_drag.previousWidth + pos.x() - m_drag.start.x(), highest);
    const int given = previousWidth - m_drag.previousWidth;
    Band *before = band(previous);
    Band *own = band(index);
    // When the bound leaves the width unchanged, the relayout is skipped.
    if (before->width == previousWidth)
        return;
    before->width = previousWidth;
    // The last band of a row keeps its stored width and stretches into what the previous band
    // leaves.
    if (nextInRow(index))
        own->width = qMax(0, m_drag.ownWidth - given);
    refresh();
}

bool CoolBar::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps each grip as tall as its band. Returning false lets the host handle its resize as
    // usual.
    if (event->type() == QEvent::Resize) {
        for (const Band &b : std::as_const(m_bands)) {
            if (watched == b.host)
                b.grip->setGeometry(0, 0, kGripWidth, b.host->height());
        }
        return false;
    }
    // All other events matter only for grips; the index is 1-based to match band().
    int index = 0;
    for (int i = 0; i < m_bands.size() && !index; ++i)
        if (watched == m_bands[i].grip)
            index = i + 1;
    if (!index)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press is mapped into the bar's coordinates because the grip itself moves during the
        // drag, and dragTo compares against host geometry in the bar.
        startDrag(index, mapFromGlobal(mouse->globalPosition().toPoint()));
        return true;
    }
    case QEvent::MouseMove:
        // Moves with no drag in progress pass through.
        if (m_drag.band == 0)
            return false;
        dragTo(mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        if (m_drag.band == 0 || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // A default Drag has band 0, which ends the drag.
        m_drag = Drag();
        return true;
    default:
        return false;
    }
}
