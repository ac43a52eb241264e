#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

// The splash window shown while the editor starts, in the middle of the
// screen (what it shows: SplashPicture). It never covers a dialog: it closes
// as soon as a dialog or message box is shown.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the window shows at its screen's scale: the build's copy where
    // it has one, else drawn now.
    QImage shot() const;
    QElapsedTimer m_loaded;
    // The window's pixels until it is first painted; made again only when
    // it is painted again.
    QImage m_shot;
    bool m_painted = false;
};
