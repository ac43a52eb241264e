#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <functional>

// "Pick an image": every built-in preset picture in a grid of columns,
// filled top to bottom. The pointer or the Up, Down and Home keys frame the
// current picture; a left click or Enter picks it, hands its number to the
// caller and closes. Esc, or a click between the pictures, closes without
// a choice.
class ImagePicker : public QDialog
{
    Q_OBJECT
public:
    // picked receives the picture's number (101 and up) and the picture.
    using PickHandler = std::function<void(int id, const QPixmap &picture)>;
    explicit ImagePicker(PickHandler picked, QWidget *parent = nullptr);

    int imageCount() const { return int(m_images.size()); }
    // The grid index of the current picture; -1 when there is none.
    int current() const { return m_current; }
    // Whether the current picture shows its frame (not right after opening).
    bool isFramed() const { return m_framed; }
    // The rectangle of picture k in the window.
    QRect imageRect(int k) const;
    // Makes picture k current and framed; a negative k leaves none current.
    void select(int k);

    // Rows of a column: as many as the design's 154 pixels hold.
    static constexpr int ColumnHeight = 154;
    static constexpr int Cell = 17; // a picture and the pixel after it

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int imageAt(const QPoint &pos) const;
    void pick();

    PickHandler m_picked;
    QList<QPixmap> m_images;
    QList<QPoint> m_positions;
    int m_current = 0;
    bool m_framed = false;
};
