#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class QLabel;

// The splash window shown while the editor starts, in the middle of the
// screen. It never covers a dialog: it closes as soon as a dialog or message
// box is shown. Once drawn, the window is kept in the user's cache folder
// and shown from there at later starts.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // Shows the window and has it painted before returning: the start goes
    // on without serving events for a while. Painted once: when the window
    // system's first expose has painted it already, it is not painted again.
    // Its pixels are then left to the screen: painting it again, when it
    // must be, makes them anew.
    void showPainted();

    // Keeps the splash in front of owner (the main window) rather than in
    // front of every window.
    void setOwner(QWidget *owner);

    // Closes the window once it has been up for at least two seconds.
    void unloadMe();

    // The splash picture, an image of the program: the title and a waveform
    // over a gradient. Null when it cannot be read.
    static QImage picture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window kept from an earlier start, or the picture in a thin dark
    // frame.
    void paintEvent(QPaintEvent *event) override;

private:
    void placeLabel(QLabel *label, int bottomMargin);
    // The window as drawn at an earlier start, read from the cache; null
    // when it is drawn now or cannot be read.
    QImage readShot() const;
    QElapsedTimer m_loaded;
    // Where the window drawn at an earlier start is kept, and under which
    // key; empty when the window draws itself.
    QString m_shotFile;
    QString m_shotKey;
    // That picture until the window has been painted from it: after the
    // first painting it is read again only when the window is painted again.
    QImage m_shot;
    // The picture while the window draws itself (no window kept).
    QImage m_picture;
    bool m_painted = false;
};
