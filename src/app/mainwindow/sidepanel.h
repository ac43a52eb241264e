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

    // The bands, from the top.
    enum class Band { Outline, RelatedFiles };
    static constexpr int BandCount = 2;
    static constexpr Band Bands[BandCount] = {Band::Outline, Band::RelatedFiles};
    // The band's number in the settings (PanelBandHeight1 and 2).
    static int storedNumber(Band band) { return int(band) + 1; }

    QWidget *bandHost(Band band) const;
    QString bandTag(Band band) const;
    bool isBandVisible(Band band) const;
    void setBandVisible(Band band, bool on);
    int visibleBandCount() const;
    // The band's length down the panel, in pixels.
    int bandLength(Band band) const;
    // The lengths of the bands from the top.
    void setBandLengths(const QList<int> &lengths);
    QString bandCaption(Band band) const;
    void setBandCaption(Band band, const QString &caption);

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
