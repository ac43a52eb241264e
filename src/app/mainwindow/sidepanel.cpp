#include "app/mainwindow/sidepanel.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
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
        bl->addWidget(m_host[i], 1);
        m_split->addWidget(m_band[i]);
    }
    m_split->setSizes({300, 100});
}

QWidget *SidePanel::bandHost(int index) const
{
    return index >= 1 && index <= BandCount ? m_host[index - 1] : nullptr;
}

QString SidePanel::bandTag(int index) const
{
    return index >= 1 && index <= BandCount ? QString::fromLatin1(kTags[index - 1]) : QString();
}

bool SidePanel::isBandVisible(int index) const
{
    return index >= 1 && index <= BandCount && !m_band[index - 1]->isHidden();
}

void SidePanel::setBandVisible(int index, bool on)
{
    if (index < 1 || index > BandCount)
        return;
    m_band[index - 1]->setVisible(on);
}

int SidePanel::visibleBandCount() const
{
    int n = 0;
    for (int i = 1; i <= BandCount; ++i)
        n += isBandVisible(i) ? 1 : 0;
    return n;
}

int SidePanel::bandLength(int index) const
{
    if (index < 1 || index > BandCount)
        return 0;
    const QList<int> sizes = m_split->sizes();
    // A hidden band (or a panel not yet laid out) keeps its last length.
    if (!isBandVisible(index) || !isVisible() || sizes.value(index - 1) <= 0)
        return m_storedLengths.value(index - 1, index == 1 ? 300 : 100);
    return sizes.value(index - 1);
}

void SidePanel::setBandLengths(const QList<int> &lengths)
{
    m_storedLengths = lengths;
    m_split->setSizes(lengths);
}

QString SidePanel::bandCaption(int index) const
{
    return index >= 1 && index <= BandCount ? m_caption[index - 1]->text() : QString();
}

void SidePanel::setBandCaption(int index, const QString &caption)
{
    if (index < 1 || index > BandCount)
        return;
    m_caption[index - 1]->setText(caption);
    m_caption[index - 1]->setVisible(!caption.isEmpty());
}

void SidePanel::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuRequested(event->globalPos());
    event->accept();
}
