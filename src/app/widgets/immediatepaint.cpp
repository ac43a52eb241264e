#include "app/widgets/immediatepaint.h"

#include <QBackingStore>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace ImmediatePaint {

bool paintAlone(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->updatesEnabled())
        return false;
    QWidget *window = widget->window();
    QWindow *handle = window->windowHandle();
    QBackingStore *store = window->backingStore();
    // Mapped once the window system has exposed it: the window has been
    // painted whole by then, so the rest of its picture is there.
    if (!handle || !handle->isExposed() || !store || !window->testAttribute(Qt::WA_Mapped)
        || store->size().isEmpty())
        return false;
    // A window composed with textures of its own is left to the widget kit.
    if (handle->surfaceType() != QSurface::RasterSurface)
        return false;
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    const QRegion area = QRegion(QRect(at, widget->size())) & QRect(QPoint(0, 0), store->size());
    if (area.isEmpty())
        return false;
    store->beginPaint(area);
    // The widget's own background as its window draws it beneath it.
    widget->render(store->paintDevice(), at, QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    store->endPaint();
    store->flush(area, handle);
    return true;
}

} // namespace ImmediatePaint
