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

Q_SIGNALS:
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Band
    {
        QString key;
        QString tag;
        QWidget *host = nullptr;
        QLabel *caption = nullptr;
        QWidget *child = nullptr;
        int width = 0;
        bool newRow = false;
        bool visible = true;
        int minHeight = 0;
    };
    const Band *band(int index) const;
    Band *band(int index);
    QList<Band> m_bands;
    QVBoxLayout *m_rows = nullptr;
};
