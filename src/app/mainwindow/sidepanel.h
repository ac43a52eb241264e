#pragma once

#include <QWidget>

class QLabel;
class QSplitter;

// The side panel: two bands one above the other ("browse", the code outline,
// and "related", the related files), each a caption shown when panel labels
// are on and a host widget for its tree. The split between the bands is the
// user's; the panel hides itself when both bands are hidden.
class SidePanel : public QWidget
{
    Q_OBJECT
public:
    explicit SidePanel(QWidget *parent = nullptr);

    static constexpr int BandCount = 2;
    // Bands are numbered 1 ("browse") and 2 ("related").
    QWidget *bandHost(int index) const;
    QString bandTag(int index) const;
    bool isBandVisible(int index) const;
    void setBandVisible(int index, bool on);
    int visibleBandCount() const;
    // The band's length down the panel, in pixels.
    int bandLength(int index) const;
    void setBandLengths(const QList<int> &lengths);
    QString bandCaption(int index) const;
    void setBandCaption(int index, const QString &caption);

Q_SIGNALS:
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QSplitter *m_split;
    QWidget *m_band[BandCount] = {};
    QWidget *m_host[BandCount] = {};
    QLabel *m_caption[BandCount] = {};
    QList<int> m_storedLengths;
};
