#include "app/mainwindow/coolbar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

CoolBar::CoolBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CoolBar1"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(2, 1, 2, 1);
    m_rows->setSpacing(1);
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
    b.host = new QWidget(this);
    b.host->setObjectName(QStringLiteral("band_") + key);
    auto *h = new QHBoxLayout(b.host);
    h->setContentsMargins(6, 0, 2, 0);
    h->setSpacing(4);
    b.caption = new QLabel(b.host);
    b.caption->setVisible(false);
    h->addWidget(b.caption);
    if (child) {
        child->setParent(b.host);
        h->addWidget(child, 1);
    }
    m_bands << b;
    refresh();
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
    return 0;
}

QWidget *CoolBar::bandChild(int index) const { return band(index) ? band(index)->child : nullptr; }
int CoolBar::bandWidth(int index) const { return band(index) ? band(index)->width : 0; }
bool CoolBar::bandNewRow(int index) const { return band(index) && band(index)->newRow; }
bool CoolBar::isBandVisible(int index) const { return band(index) && band(index)->visible; }
int CoolBar::bandMinHeight(int index) const { return band(index) ? band(index)->minHeight : 0; }
QString CoolBar::bandTag(int index) const { return band(index) ? band(index)->tag : QString(); }
QString CoolBar::bandCaption(int index) const { return band(index) ? band(index)->caption->text() : QString(); }

void CoolBar::setBandWidth(int index, int width)
{
    if (Band *b = band(index)) {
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
        if (!row || b.newRow) {
            row = new QHBoxLayout;
            row->setSpacing(2);
            m_rows->addLayout(row);
            lastInRow << nullptr;
        }
        b.host->setMinimumHeight(b.minHeight);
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
        for (int r = 0; r < m_rows->count(); ++r) {
            auto *rowLayout = static_cast<QHBoxLayout *>(m_rows->itemAt(r)->layout());
            const int at = rowLayout->indexOf(host);
            if (at >= 0)
                rowLayout->setStretch(at, 1);
        }
    }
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
        for (int y = r.top() + 4; y < r.bottom() - 3; y += 3) {
            p.fillRect(QRect(r.left() + 1, y, 2, 2), shadow);
            p.fillRect(QRect(r.left() + 1, y, 1, 1), light);
        }
    }
    p.setPen(shadow);
    p.drawLine(0, height() - 2, width(), height() - 2);
    p.setPen(light);
    p.drawLine(0, height() - 1, width(), height() - 1);
}
