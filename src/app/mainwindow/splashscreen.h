#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

// The splash window shown while the editor starts.
class FormSplash : public QWidget
{
    Q_OBJECT
public:
    explicit FormSplash(QWidget *parent = nullptr);

    // Closes the window once it has been up for at least two seconds.
    void unloadMe();

    // The splash picture, drawn for the program.
    static QPixmap Picture();

private:
    void placeLabel(QLabel *label, int bottomMargin);
    QElapsedTimer m_loaded;
    QLabel *m_lblVersion = nullptr;
    QLabel *m_lblCopyRight = nullptr;
    QLabel *m_lblWeb = nullptr;
};
