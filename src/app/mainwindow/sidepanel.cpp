/*
 * Builds a vertical splitter holding two bands, each a bold caption label and a framed host widget
 * that other code fills. Bands are indexed by int(Band) into parallel arrays and into the key and
 * tag tables. Lengths passed to setBandLengths are remembered, so bandLength can answer while a
 * band or the panel is hidden or not yet laid out.
 */
#include "app/mainwindow/sidepanel.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Both tables are indexed by int(Band), so their order must follow the Band enum.
const char *const kKeys[] = {"browse", "related"};
const char *const kTags[] = {"Code Outline", "Related Files"};
} // namespace

SidePanel::SidePanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cc3Panel"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Vertical, this);
    // Neither band can be dragged down to zero height; hiding is done only through setBandVisible.
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(4);
    v->addWidget(m_split);
    for (int i = 0; i < BandCount; ++i) {
        m_band[i] = new QWidget(m_split);
        m_band[i]->setObjectName(QStringLiteral("band_") + QLatin1String(kKeys[i]));
        auto *bl = new QVBoxLayout(m_band[i]);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(0);
        m_caption[i] = new QLabel(m_band[i]);
        m_caption[i]->setContentsMargins(4, 2, 4, 2);
        QFont f = m_caption[i]->font();
        f.setBold(true);
        m_caption[i]->setFont(f);
        // Each caption stays hidden until setBandCaption gives it non-empty text.
        m_caption[i]->setVisible(false);
        bl->addWidget(m_caption[i]);
        auto *frame = new QFrame(m_band[i]);
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        frame->setBackgroundRole(QPalette::Base);
        frame->setAutoFillBackground(true);
        m_host[i] = frame;
        m_host[i]->setObjectName(QLatin1String(kKeys[i]) + QStringLiteral("Host"));
        auto *hl = new QVBoxLayout(m_host[i]);
        hl->setContentsMargins(1, 1, 1, 1);
        // Stretch 1 gives the host all the height left below the caption.
        bl->addWidget(m_host[i], 1);
        m_split->addWidget(m_band[i]);
    }
    // These defaults match the fallbacks used by bandLength.
    m_split->setSizes({300, 100});
}

QWidget *SidePanel::bandHost(Band band) const
{
    return m_host[int(band)];
}

QString SidePanel::bandTag(Band band) const
{
    return QString::fromLatin1(kTags[int(band)]);
}

bool SidePanel::isBandVisible(Band band) const
{
    // isHidden reads the band's own flag, so the answer holds even while the whole panel is
    // hidden.
    return !m_band[int(band)]->isHidden();
}

void SidePanel::setBandVisible(Band band, bool on)
{
    m_band[int(band)]->setVisible(on);
}

int SidePanel::visibleBandCount() const
{
    int n = 0;
    for (Band band : Bands)
        n += isBandVisible(band) ? 1 : 0;
    return n;
}

int SidePanel::bandLength(Band band) const
{
    const int i = int(band);
    const QList<int> sizes = m_split->sizes();
    // A hidden band (or a panel not yet laid out) keeps its last length.
    if (!isBandVisible(band) || !isVisible() || sizes.value(i) <= 0)
        return m_storedLengths.value(i, band == Band::Outline ? 300 : 100);
    return sizes.value(i);
}

void SidePanel::setBandLengths(const QList<int> &lengths)
{
    // Kept apart from the splitter because the splitter may adjust the sizes it is given, and
    // reports none for hidden bands.
    m_storedLengths = lengths;
    m_split->setSizes(lengths);
}

QString SidePanel::bandCaption(Band band) const
{
    return m_caption[int(band)]->text();
}

void SidePanel::setBandCaption(Band band, const QString &caption)
{
    m_caption[int(band)]->setText(caption);
    m_caption[int(band)]->setVisible(!caption.isEmpty());
}

void SidePanel::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted so the event does not travel on to the parent widget.
    Q_EMIT contextMenuRequested(event->globalPos());
    event->accept();
}
