#include "app/widgets/windowexposure.h"

#include <QApplication>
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
    if (!window || !window->isWindow() || !window->isVisible())
        return;
    QBackingStore *store = window->backingStore();
    // Only a window never painted: the first painting fills the whole of
    // what is made here, and sizes it so in any case.
    if (!store || !store->size().isEmpty())
        return;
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

namespace {
// Prepares a window's pixels as the window system first exposes it, before
// the toolkit handles the expose, which paints the window.
class PixelPreparer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto *window = static_cast<QWindow *>(watched);
            if (window->isExposed() && window->handle())
                preparePixels(QWidget::find(window->winId()));
        }
        return false;
    }
};
} // namespace

void install()
{
    static PixelPreparer *preparer = nullptr;
    if (preparer || !qApp)
        return;
    preparer = new PixelPreparer(qApp);
    qApp->installEventFilter(preparer);
}

} // namespace WindowExposure
