#pragma once

#include <QWidget>

class QLineEdit;
class QScrollBar;

// A text box with a small vertical scroll bar beside it whose arrows step
// the box's whole number up and down (Spin::spinText), within lowest and,
// when it is not 0, highest. A field with its own stepping rule passes
// stepsItself and connects to the bar itself.
class SpinField : public QWidget
{
    Q_OBJECT
public:
    SpinField(qint32 lowest, qint32 highest, QWidget *parent = nullptr);
    // For a field whose stepping the owner does.
    explicit SpinField(QWidget *parent = nullptr);

    QLineEdit *box() const { return m_box; }
    QScrollBar *arrows() const { return m_arrows; }
    QString text() const;
    void setText(const QString &text);

private:
    QLineEdit *m_box;
    QScrollBar *m_arrows;
};
