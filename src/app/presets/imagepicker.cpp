/*
 * Lays the built-in preset pictures out in a fixed grid and lets the pointer or keys choose one.
 * The constructor fixes every picture's position once; imageRect, imageAt and paintEvent all read
 * those positions. select keeps the current index and its frame, and pick reports the choice to
 * the handler before closing.
 */
#include "app/presets/imagepicker.h"

#include "app/presets/presetimages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Space between the grid and the window's edges.
constexpr int kMargin = 6;
// The side of a drawn picture, one pixel less than Cell.
constexpr int kSize = 16;

} // namespace

ImagePicker::ImagePicker(PickHandler picked, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_picked(std::move(picked))
{
    setWindowTitle(QStringLiteral("Pick an image"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // Column after column, top to bottom, until a number has no picture.
    QPoint at(0, 0);
    for (int id = PresetImages::FirstId;; ++id) {
        const QIcon icon = PresetImages::builtIn(id);
        if (icon.isNull())
            break;
        if (!m_images.isEmpty()) {
            // Each column holds 9 pictures: y runs 0, 17, ..., 136 (136 + 16 = 152 fits in 154),
            // and the next y, 153, would end at 169, so a new column starts.
            at.ry() += Cell;
            if (at.y() + kSize > ColumnHeight)
                at = QPoint(at.x() + Cell, 0);
        }
        m_images << icon.pixmap(kSize, kSize);
        m_positions << at;
    }
    // The width reaches the end of the last column, or one picture's width when there are none.
    const int width = m_positions.isEmpty() ? kSize : m_positions.last().x() + kSize;
    setFixedSize(width + 2 * kMargin, ColumnHeight + 2 * kMargin);
}

QRect ImagePicker::imageRect(int k) const
{
    if (k < 0 || k >= m_positions.size())
        return QRect();
    return QRect(m_positions.at(k) + QPoint(kMargin, kMargin), QSize(kSize, kSize));
}

int ImagePicker::imageAt(const QPoint &pos) const
{
    for (int k = 0; k < m_positions.size(); ++k)
        if (imageRect(k).contains(pos))
            return k;
    // The gap pixel between pictures and the margins belong to no picture.
    return -1;
}

void ImagePicker::select(int k)
{
    m_current = k < 0 ? -1 : k;
    m_framed = k >= 0;
    update();
}

void ImagePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int k = 0; k < m_images.size(); ++k)
        p.drawPixmap(imageRect(k), m_images.at(k));
    if (m_framed && m_current >= 0) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        // The frame rectangle starts one pixel above and left of the picture.
        p.drawRect(imageRect(m_current).adjusted(-1, -1, 0, 0));
    }
}

void ImagePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        if (m_current > 0)
            select(m_current - 1);
        break;
    case Qt::Key_Down:
        // From -1, Down goes to the first picture; Up does nothing.
        if (m_current + 1 < m_images.size())
            select(m_current + 1);
        break;
    case Qt::Key_Home:
        select(0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // m_current starts at 0 unframed, so Enter right after opening picks the first picture;
        // after the pointer leaves every picture, Enter does nothing.
        if (m_current >= 0)
            pick();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        break;
    }
}

void ImagePicker::mouseMoveEvent(QMouseEvent *event)
{
    const int k = imageAt(event->position().toPoint());
    if (k < 0)
        select(-1);
    else if (k != m_current || !m_framed)
        select(k);
}

void ImagePicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int k = imageAt(event->position().toPoint());
    if (k < 0) {
        reject();
        return;
    }
    select(k);
    pick();
}

void ImagePicker::pick()
{
    const int k = m_current;
    if (m_picked)
        m_picked(PresetImages::FirstId + k, m_images.at(k));
    accept();
}
