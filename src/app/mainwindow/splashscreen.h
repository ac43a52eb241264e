#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

// The splash window shown while the editor starts.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // Closes the window once it has been up for at least two seconds.
    void unloadMe();

    // The splash picture, drawn for the program.
    static QPixmap picture();

private:
    void placeLabel(QLabel *label, int bottomMargin);
    QElapsedTimer m_loaded;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_copyrightLabel = nullptr;
    QLabel *m_webLabel = nullptr;
};
