#pragma once

#include <QWidget>

class QLabel;

// The status bar: the status text on the left, the caret position on the
// right, an etched separator between them.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *lineLabel() const { return m_lineLabel; }

Q_SIGNALS:
    void statusDoubleClicked();
    void lineDoubleClicked();
    // Right mouse button released over the status text or the bar.
    void workspaceMenuRequested(const QPoint &globalPos);
    // Right mouse button released over the caret position.
    void searchMenuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLabels();
    QLabel *m_statusLabel;
    QLabel *m_lineLabel;
};
