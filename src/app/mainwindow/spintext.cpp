/*
 * Steps the number at the start of a line edit's text up or down by one, clamped to a range. The
 * direction comes from comparing the scroll bar's value with the one stored on it by the previous
 * call, in a dynamic property.
 */
#include "app/mainwindow/spintext.h"

#include "core/settings/settings.h"

#include <QLineEdit>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace Spin {

namespace {
// Holds the bar's previous value, as text, between calls.
const char TagProperty[] = "Tag";

// Rounds to the nearest whole number, halves to the even neighbour, and
// keeps the result within 32 bits.
qint32 roundToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    double whole = std::floor(value);
    const double fraction = value - whole;
    // 2.5 has floor 2, which is even, so it stays 2; 3.5 becomes 4; -1.5 has floor -2, which is
    // even, so it stays -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    if (whole >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (whole <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(whole);
}
}

qint32 spinValue(const QString &text, bool up, qint32 lowest, qint32 highest)
{
    qint32 result = roundToInt32(Settings::leadingNumber(text) + (up ? 1.0 : -1.0));
    if (result < lowest)
        result = lowest;
    // A highest of 0 means there is no upper bound.
    if (highest != 0 && result > highest)
        result = highest;
    return result;
}

void spinText(QLineEdit *box, QScrollBar *bar, qint32 lowest, qint32 highest)
{
    if (!box || !bar)
        return;
    const double previous = Settings::leadingNumber(bar->property(TagProperty).toString());
    const int current = bar->value();
    // A falling bar value steps up: with a stored value of 5 and a bar value of 4, the text "7"
    // becomes 8.
    box->setText(QString::number(spinValue(box->text(), current < previous, lowest, highest)));
    box->selectAll();
    box->setFocus();
    // Stored so the next call can tell which way the bar moved.
    bar->setProperty(TagProperty, QString::number(current));
}

} // namespace Spin
