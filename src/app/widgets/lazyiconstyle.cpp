/*
 * Wraps the application's style so the toolbar extension-button icons are produced by the
 * underlying style only when Qt first paints, measures or queries them, and drops the images on
 * dialog buttons. standardIcon returns a QIcon whose engine holds a closure; the engine's first
 * use runs that closure once and keeps its result. install replaces the application style with a
 * proxy of the style with the same name.
 */
#include "app/widgets/lazyiconstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <functional>

namespace {

// An icon made by `make` when it is first drawn or measured.
class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // A clone copies the pending maker and any icon already made, so each copy resolves on its
    // own.
    QIconEngine *clone() const override { return new LazyIconEngine(*this); }
    QString key() const override { return QStringLiteral("KantrelLazy"); }
    bool isNull() override { return icon().isNull(); }

private:
    const QIcon &icon()
    {
        // The maker runs once; clearing it makes later calls return the kept icon, even a null
        // one.
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
};

} // namespace

LazyIconStyle::LazyIconStyle(const QString &key) : QProxyStyle(key) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                  const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option only lives for this call; the direction is all the image
    // depends on.
    QStyleOption kept;
    if (option)
        kept.direction = option->direction;
    else
        kept.direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    // Guarded pointers let the deferred call see a destroyed style, giving an empty icon, or a
    // destroyed widget, passing null.
    QPointer<const QWidget> on(widget);
    QPointer<const LazyIconStyle> self(this);
    return QIcon(new LazyIconEngine([self, standardIcon, kept, on] {
        return self ? self->QProxyStyle::standardIcon(standardIcon, &kept, on.data()) : QIcon();
    }));
}

int LazyIconStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    // Zero tells dialog button boxes to show captions only.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void LazyIconStyle::install()
{
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->name()));
}
