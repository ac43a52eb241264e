#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A bar of bands in a fixed order, laid out in rows along the top of the
// window: a band that starts a new row begins a row below the one before.
// Each band has a width (its length along the row; the last band of a row
// takes what is left), a new-row flag, a tag shown as its caption when
// captions are on, and a host widget that holds its child.
//
// The grip at the start of each band is dragged with the left button: along
// the row it moves the band's start, widening the band before it and
// narrowing this one (or the other way round), neither below what its
// content needs; above its row it takes the band up to the end of the row
// before; below its row it makes the band start a row of its own (the bands
// after it in the row coming along), or, for a band alone in its row, takes
// it to the start of the next row. The order of the bands never changes.
class CoolBar : public QWidget
{
    Q_OBJECT
public:
    explicit CoolBar(QWidget *parent = nullptr);

    // Appends a band; index numbers start at 1 in order of adding.
    int addBand(const QString &key, QWidget *child, const QString &tag, int width, bool newRow, int minHeight);
    int bandCount() const { return int(m_bands.size()); }
    int bandIndex(const QString &key) const;
    QWidget *bandChild(int index) const;

    int bandWidth(int index) const;
    void setBandWidth(int index, int width);
    bool bandNewRow(int index) const;
    void setBandNewRow(int index, bool on);
    bool isBandVisible(int index) const;
    void setBandVisible(int index, bool on);
    int bandMinHeight(int index) const;
    void setBandMinHeight(int index, int height);
    QString bandTag(int index) const;
    QString bandCaption(int index) const;
    void setBandCaption(int index, const QString &caption);
    int visibleBandCount() const;
    // Number of rows the visible bands take.
    int rowCount() const;

    // Lays the bands out anew after a change.
    void refresh();

    // The grip of a band: the strip at its start that the user drags.
    QWidget *bandGrip(int index) const;

Q_SIGNALS:
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Band
    {
        QString key;
        QString tag;
        QWidget *host = nullptr;
        QLabel *caption = nullptr;
        QWidget *child = nullptr;
        QWidget *grip = nullptr;
        int width = 0;
        bool newRow = false;
        bool visible = true;
        int minHeight = 0;
    };
    const Band *band(int index) const;
    Band *band(int index);
    // Whether the visible band index is the first of its row.
    bool startsRow(int index) const;
    // The visible band before index in its row, after it in its row, or 0.
    int previousInRow(int index) const;
    int nextInRow(int index) const;
    // The narrowest a band can be: its grip and what its content needs.
    int minimumBandWidth(int index) const;
    // A grip drag, at pos (this widget's coordinates).
    void startDrag(int index, const QPoint &pos);
    void dragTo(const QPoint &pos);
    bool moveToRowAbove(int index);
    bool moveToRowBelow(int index);
    // Brings the bands' geometry up to date at once, so that a drag goes on
    // from where the bands now stand.
    void settleLayout();

    QList<Band> m_bands;
    QVBoxLayout *m_rows = nullptr;

    struct Drag
    {
        int band = 0; // 0: no drag
        QPoint start;
        int previousWidth = 0;
        int ownWidth = 0;
        int ownShown = 0;
    } m_drag;
};
