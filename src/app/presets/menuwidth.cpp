#include "app/presets/menuwidth.h"

#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace MenuWidth {

namespace {

// The menu adds the right-hand column to the width of the widest item
// itself, so an item's own size leaves it out.
class TwoColumnStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuItem) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem narrow(*item);
                narrow.reservedShortcutWidth = 0;
                return QProxyStyle::sizeFromContents(type, &narrow, size, widget);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};

} // namespace

void fitTwoColumns(QMenu *menu)
{
    auto *style = new TwoColumnStyle;
    style->setParent(menu);
    menu->setStyle(style);
}

} // namespace MenuWidth
