#pragma once
// Modal windows met by a test: a dialog run with exec() holds the test's
// call until it closes, so the test acts on it from the event loop the
// dialog runs.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ModalSupport {

// Runs act on the first modal window of type T that comes up while start
// runs; a window act leaves open (a check in it failed) is closed. True when
// such a window came up.
template <typename T>
bool whenModal(const std::function<void()> &start, const std::function<void(T *)> &act)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll.stop();
            seen = true;
            act(window);
            if (window->isVisible())
                window->reject();
        }
    });
    poll.start();
    start();
    poll.stop();
    return seen;
}

// Runs act on the first modal dialog of type T once it is shown, whenever
// that is; the dialog is left as act leaves it.
template <typename T>
void whenShown(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// For a test's cleanup(): the modal windows a failed check left open,
// closed from the top down (five at the most).
inline void closeLeftOpen()
{
    for (int i = 0; i < 5; ++i)
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
}

} // namespace ModalSupport
