/*
 * Maps p-field values onto whole slider positions and back. range picks a scale from a Real
 * p-field's range width and multiplies the bounds by it. valueText and positionOf convert between
 * positions and value texts with that same scale. clampPosition keeps a requested position inside
 * the range.
 */
#include "core/csound/pfieldslider.h"

#include "core/base/numbertext.h"

#include <cmath>
#include <limits>

namespace PFieldSlider {

namespace {

int toPosition(double value)
{
    const double r = NumberText::roundHalfEven(value);
    // The negated comparisons make NaN, which compares false, also give the lowest int. Values
    // beyond either end saturate.
    if (!(r > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(r < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

} // namespace

int scale(double width)
{
    const double r = NumberText::roundHalfEven(std::fabs(width));
    // A range of 0 to 50 gets scale 1000, so its slider runs from 0 to 50000.
    if (r <= 64)
        return 1000;
    if (r <= 655)
        return 100;
    if (r <= 6553)
        return 10;
    return 1;
}

Range range(const PField &field)
{
    Range r;
    r.enabled = field.number != 1 && field.format != PField::String;
    switch (field.format) {
    case PField::Real:
        r.scale = scale(field.maximum - field.minimum);
        r.minimum = toPosition(field.minimum * r.scale);
        r.maximum = toPosition(field.maximum * r.scale);
        break;
    case PField::Integer:
        r.minimum = toPosition(field.minimum);
        r.maximum = toPosition(field.maximum);
        break;
    default:
        r.minimum = 0;
        r.maximum = 1;
        break;
    }
    return r;
}

QString valueText(quint8 format, int position, int scale, bool wholeUnits)
{
    switch (format) {
    case PField::Real:
        if (wholeUnits)
            return NumberText::format(double(position / scale));
        return NumberText::format(double(position) / scale);
    case PField::Integer:
        return NumberText::format(position);
    case PField::Boolean:
        return position == 0 ? QStringLiteral("0") : QStringLiteral("1");
    default:
        return QString();
    }
}

double positionOf(quint8 format, const QString &text, int scale)
{
    const double v = NumberText::leadingNumber(text);
    switch (format) {
    case PField::Real:
        return v * scale;
    case PField::Boolean:
        return v != 0 ? 1 : 0;
    default:
        return v;
    }
}

int tickFrequency(int minimum, int maximum)
{
    // Subtracting as doubles avoids int overflow for ranges near the int limits.
    const double r = std::fabs(double(maximum) - double(minimum));
    double t = r;
    // For a range of 0 to 50000, t steps through 5000, 500 and 50 to 5, giving a tick every 10000.
    // Once divided, t is at least 3, so 0 comes only from an empty range.
    while (t > 32)
        t = NumberText::roundHalfEven(t / 10);
    if (t == 0)
        return 0;
    return toPosition(r / t);
}

QString formatName(int format)
{
    switch (format) {
    case PField::Real: return QStringLiteral("Real");
    case PField::Integer: return QStringLiteral("Integer");
    case PField::Boolean: return QStringLiteral("Boolean");
    case PField::String: return QStringLiteral("String");
    default: return QString();
    }
}

int clampPosition(double position, int minimum, int maximum)
{
    const int lo = std::min(minimum, maximum);
    const int hi = std::max(minimum, maximum);
    if (std::isnan(position))
        return lo;
    return std::clamp(toPosition(position), lo, hi);
}

} // namespace PFieldSlider
