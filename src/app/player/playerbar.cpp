/*
 * Builds the player band's widgets and routes their input. The constructor lays out four tool
 * buttons, a PositionSlider and a time label. bindButton then ties each button to an action: the
 * action's state drives the button, and a click triggers the action. Right clicks on the band or
 * on any button become menuRequested with the pointer's screen position, and the widgets' own
 * context-menu events are swallowed so the menu comes only from the release. setPlayButtonLook
 * swaps the Play picture, drawing the "playable" one with playableIcon.
 */
#include "app/player/playerbar.h"

#include "app/widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

namespace {

// The Play picture with a note beside it: the document has a sound file.
QIcon playableIcon()
{
    const QIcon play = Icons::icon(QStringLiteral("play"));
    QIcon icon;
    // Each size is painted on a copy of the Play pixmap. Coordinates are laid out on a 16-pixel
    // grid and scaled by u, so at size 32, u is 2 and the note head is centred at (23, 25).
    for (int size : {16, 32}) {
        QPixmap pixmap = play.pixmap(size, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        p.setPen(QPen(QColor(0x1f, 0x8a, 0x3b), 1.4 * u));
        p.setBrush(QColor(0x1f, 0x8a, 0x3b));
        // The note head is a filled ellipse, and the stem is a line rising from near its right
        // edge, with one colour for both pen and brush.
        p.drawEllipse(QPointF(11.5 * u, 12.5 * u), 2 * u, 1.6 * u);
        p.drawLine(QPointF(13.3 * u, 12.5 * u), QPointF(13.3 * u, 5 * u));
        // Both sizes go into one icon, so Qt picks the closer one for the size asked.
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The position slider: a left click on the groove takes the thumb to the
// place clicked (rather than a page further), and a drag goes on from there.
class PositionSlider : public QSlider
{
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The range stays 0 to 0 until a sound sets the maximum. With an empty range there is no
        // place to move to, so the press goes straight to QSlider.
        if (event->button() == Qt::LeftButton && maximum() > minimum())
            placeThumbAt(event->position().toPoint());
        // The press now lands on the thumb, which the slider lets drag.
        QSlider::mousePressEvent(event);
    }

private:
    void placeThumbAt(const QPoint &point)
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // A press already on the thumb is left to QSlider, so the drag starts from where the thumb
        // was grabbed.
        if (handle.contains(point))
            return;
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const bool horizontal = orientation() == Qt::Horizontal;
        const int length = horizontal ? handle.width() : handle.height();
        const int start = horizontal ? groove.x() : groove.y();
        // end is the last pixel the thumb's left or top edge can reach. Example: a horizontal
        // groove from x 0 to 199 and a thumb 20 wide give start 0 and end 180. A click at x 100
        // gives at 90, and for a range of 0 to 60000 the value is 30000.
        const int end = (horizontal ? groove.right() : groove.bottom()) - length + 1;
        // The thumb's middle goes under the pointer.
        const int at = (horizontal ? point.x() : point.y()) - length / 2;
        // upsideDown keeps the mapping right for a reversed slider.
        setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), at - start, end - start,
                                                          option.upsideDown));
    }
};

} // namespace

PlayerBar::PlayerBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlayerBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    // The buttons are made in this order, so they appear left to right as play, pause, stop and
    // loop. Each key also names the button's icon and is the key that bindButton looks up.
    for (const auto &[key, tip] : {std::pair{"play", "Play/Restart"}, std::pair{"pause", "Pause/Resume"},
                                   std::pair{"stop", "Stop"}, std::pair{"loop", "Loop Mode"}})
        layout->addWidget(addButton(QLatin1String(key), QLatin1String(tip)));
    m_playPicture = QStringLiteral("play");
    // Pause and stop start disabled until a bound action says otherwise. Loop is made checkable so
    // that bindButton mirrors the action's checked state onto it.
    m_buttons.value(QStringLiteral("pause"))->setEnabled(false);
    m_buttons.value(QStringLiteral("stop"))->setEnabled(false);
    m_buttons.value(QStringLiteral("loop"))->setCheckable(true);

    m_slider = new PositionSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("PositionSlider"));
    m_slider->setEnabled(false);
    // Slider values are milliseconds. The range stays empty until a sound is opened; an arrow key
    // moves one second, and Page Up or Page Down moves ten.
    m_slider->setRange(0, 0);
    m_slider->setSingleStep(1000);
    m_slider->setPageStep(10000);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_slider, 1);

    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("TimeLabel"));
    m_time->setEnabled(false);
    m_time->setToolTip(QStringLiteral("Elapsed Time"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label is wide enough for "000:00" plus 4 pixels, so a change of time text does not
    // resize the band.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("000:00")) + 4);
    layout->addWidget(m_time);
}

QToolButton *PlayerBar::addButton(const QString &key, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(key));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    // The filter sends right clicks on the button to eventFilter below.
    button->installEventFilter(this);
    m_buttons.insert(key, button);
    return button;
}

void PlayerBar::bindButton(const QString &key, QAction *action)
{
    QToolButton *button = m_buttons.value(key);
    if (!button || !action)
        return;
    // follow copies the action's enabled state onto the button, and for the checkable loop button
    // its checked state too. It runs once now and again on every change or toggle of the action.
    auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        if (button->isCheckable())
            button->setChecked(action->isChecked());
    };
    follow();
    connect(action, &QAction::changed, button, follow);
    connect(action, &QAction::toggled, button, follow);
    // The connection has action as its context, so it goes away with the action. trigger also
    // toggles a checkable action, whose toggled signal then sets the button through follow.
    connect(button, &QToolButton::clicked, action, [button, action] {
        // A checkable button has already flipped itself: the action decides.
        if (button->isCheckable())
            button->setChecked(action->isChecked());
        action->trigger();
    });
}

void PlayerBar::setPlayButtonLook(const QString &picture, const QString &toolTip)
{
    QToolButton *play = m_buttons.value(QStringLiteral("play"));
    // The icon is rebuilt only when the picture changes, so a repeated call with the same values
    // does no more than two comparisons.
    if (picture != m_playPicture) {
        m_playPicture = picture;
        // "playable" is drawn here; any other name is looked up in Icons.
        play->setIcon(picture == QLatin1String("playable") ? playableIcon() : Icons::icon(picture));
    }
    if (play->toolTip() != toolTip)
        play->setToolTip(toolTip);
}

void PlayerBar::mousePressEvent(QMouseEvent *event)
{
    // The band's own: the frame behind it has a pop-up of its own.
    event->accept();
}

void PlayerBar::contextMenuEvent(QContextMenuEvent *event)
{
    // Swallowing the context-menu event keeps it from reaching the frame behind; the menu comes
    // from the right-button release instead.
    event->accept();
}

void PlayerBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // A right release anywhere on the band asks for the menu at the pointer's screen position.
        // Releases of other buttons go to QWidget's default handling.
        emit menuRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool PlayerBar::eventFilter(QObject *watched, QEvent *event)
{
    // A right release on a tool button asks for the menu and is eaten, so the button does not
    // react to it.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QToolButton *>(watched)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            emit menuRequested(mouse->globalPosition().toPoint());
            return true;
        }
    }
    // Tool buttons' context-menu events are swallowed, as the band's own are.
    if (event->type() == QEvent::ContextMenu && qobject_cast<QToolButton *>(watched))
        return true;
    return QWidget::eventFilter(watched, event);
}
