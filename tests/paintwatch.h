#pragma once

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPaintEvent>
#include <QStringList>
#include <QWidget>

// Counts the paints of a few widgets (and of those the paints that drew
// the whole widget), and keeps the text each paint of a status label showed.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QLabel *status = nullptr) : m_status(status)
    {
        if (status)
            watch(status);
    }
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        m_paints[widget] = 0;
    }
    int paints(QWidget *widget) const { return m_paints.value(widget); }
    // The paints that drew the whole widget.
    int wholePaints(QWidget *widget) const { return m_whole.value(widget); }
    void reset()
    {
        for (auto it = m_paints.begin(); it != m_paints.end(); ++it)
            it.value() = 0;
        m_whole.clear();
        texts.clear();
    }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            ++m_paints[widget];
            if (static_cast<QPaintEvent *>(event)->rect().contains(widget->rect()))
                ++m_whole[widget];
            if (widget == m_status)
                texts << m_status->text();
        }
        return false;
    }

private:
    QLabel *m_status;
    QHash<QWidget *, int> m_paints;
    QHash<QWidget *, int> m_whole;
};

