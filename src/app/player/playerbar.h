#pragma once

#include <QHash>
#include <QWidget>

class QAction;
class QLabel;
class QSlider;
class QToolButton;

// The player's band: the play, pause, stop and loop buttons, the position
// slider and the time label, left to right, the slider taking the room
// between the buttons and the label. Each button runs a command's action
// and follows its enabled and checked state. A right click on the band or
// its buttons asks for the Player menu.
class PlayerBar : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerBar(QWidget *parent = nullptr);

    // Ties the button of key "play", "pause", "stop" or "loop" to action.
    void bindButton(const QString &key, QAction *action);
    QToolButton *button(const QString &key) const { return m_buttons.value(key); }
    QSlider *positionSlider() const { return m_slider; }
    QLabel *timeLabel() const { return m_time; }

    // The Play button's picture ("play", or "playable" when the document has
    // a sound file) and tooltip, each written only when it changes.
    void setPlayButtonLook(const QString &picture, const QString &toolTip);
    QString playButtonPicture() const { return m_playPicture; }

signals:
    void menuRequested(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addButton(const QString &key, const QString &toolTip);

    QHash<QString, QToolButton *> m_buttons;
    QSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    QString m_playPicture;
};
