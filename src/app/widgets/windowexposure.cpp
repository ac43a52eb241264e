#include "app/widgets/windowexposure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace WindowExposure {

void waitUntilExposed(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible() || window->isMinimized())
        return;
    const QDeadlineTimer deadline(250);
    constexpr auto kServed = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                           | QEventLoop::X11ExcludeTimers;
    while (!handle->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(kServed);
        if (!handle->isExposed())
            QThread::usleep(500);
    }
}

} // namespace WindowExposure
