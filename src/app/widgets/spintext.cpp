/*
 * Steps a dialog text box's number by one when its companion scroll bar moves, keeping the bar's
 * last value in a dynamic property.
 */
#include "app/widgets/spintext.h"

#include "core/base/numbertext.h"

#include <QLineEdit>
#include <QScrollBar>

namespace Spin {

namespace {
const char TagProperty[] = "Tag";
}

qint32 spinValue(const QString &text, bool up, qint32 lowest, qint32 highest)
{
    qint32 result = NumberText::clampToInt32(NumberText::leadingNumber(text) + (up ? 1.0 : -1.0));
    if (result < lowest)
        result = lowest;
    // With text "9", up and highest 9, the step gives 10, which is lowered to 9.
    if (highest != 0 && result > highest)
        result = highest;
    return result;
}

void spinText(QLineEdit *box, QScrollBar *bar, qint32 lowest, qint32 highest)
{
    if (!box || !bar)
        return;
    const double previous = NumberText::leadingNumber(bar->property(TagProperty).toString());
    const int current = bar->value();
    box->setText(QString::number(spinValue(box->text(), current < previous, lowest, highest)));
    box->selectAll();
    box->setFocus();
    // Stored last, so the next change is compared with this value.
    bar->setProperty(TagProperty, QString::number(current));
}

} // namespace Spin
