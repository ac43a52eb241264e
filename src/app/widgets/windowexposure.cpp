#include "app/widgets/windowexposure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QBackingStore>
#include <QImage>

#include <sys/mman.h>
#include <unistd.h>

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

void preparePixels(QWidget *window)
{
    // A maximized or full-screen window takes the size the window system
    // gives it, which it may not have yet.
    if (!window || !window->isWindow() || !window->isVisible()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    // Painting sizes the store to the window in any case; sized now, it is
    // not made again then.
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
#ifdef MADV_POPULATE_WRITE
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(image->constBits());
    const quintptr first = (begin + page - 1) & ~(page - 1);
    const quintptr end = (begin + quintptr(image->sizeInBytes())) & ~(page - 1);
    // A system without the call (or memory it cannot prepare) leaves the
    // pages to come one by one, as they would have.
    if (page > 0 && end > first)
        (void)::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(image);
#endif
}

} // namespace WindowExposure
