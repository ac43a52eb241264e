#pragma once

#include <QElapsedTimer>
#include <QPixmap>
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

    // Keeps the splash in front of owner (the main window) rather than in
    // front of every window.
    void setOwner(QWidget *owner);

    // Closes the window once it has been up for at least two seconds.
    void unloadMe();

    // The splash picture, drawn for the program.
    static QPixmap picture();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A thin dark frame around the background.
    void paintEvent(QPaintEvent *event) override;

private:
    void placeLabel(QLabel *label, int bottomMargin);
    QElapsedTimer m_loaded;
    // The window as drawn at an earlier start; null while it is drawn now.
    QPixmap m_shot;
};
