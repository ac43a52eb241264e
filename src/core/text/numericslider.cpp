#include "core/text/numericslider.h"

#include "core/text/numericediting.h"
#include "core/base/numbertext.h"

#include <algorithm>
#include <cmath>

void NumericSlider::numberToken(const QString &text, int caret, int *start, int *end)
{
    int runStart = 0;
    int runEnd = 0;
    NumericEditing::numberRun(text, caret, &runStart, &runEnd);
    caret = std::clamp(caret, runStart, runEnd);
    // Tokens begin at the run's start and at every "-" inside it.
    auto tokenStartBefore = [&](int pos) {  // the token holding character pos
        for (int i = pos; i > runStart; --i) {
            if (text.at(i) == QLatin1Char('-'))
                return i;
        }
        return runStart;
    };
    auto tokenEndFrom = [&](int tokenStart) {
        for (int i = tokenStart + 1; i < runEnd; ++i) {
            if (text.at(i) == QLatin1Char('-'))
                return i;
        }
        return runEnd;
    };
    // A character of the chosen token: the one before the caret (the caret
    // inside a token, or at the end of one), else the one after it.
    int chosen = caret > runStart ? caret - 1 : (caret < runEnd ? caret : -1);
    const bool tokenStartsAtCaret = caret < runEnd && text.at(caret) == QLatin1Char('-');
    if (caret > runStart && tokenStartsAtCaret) {
        // Between two tokens: the one before, unless it is a lone "-".
        const int before = tokenStartBefore(caret - 1);
        if (caret - before == 1 && text.at(before) == QLatin1Char('-'))
            chosen = caret;
    }
    if (chosen < 0) {
        *start = *end = caret;
        return;
    }
    const int s = tokenStartBefore(chosen);
    *start = s;
    *end = tokenEndFrom(s);
}

bool NumericSlider::isThousandths(int minimum)
{
    return minimum == -1000 || minimum == -2000 || minimum == -4000 || minimum == -8000;
}

bool NumericSlider::setUp(double number, bool negative, Range *range)
{
    const double size = std::fabs(number);
    if (!std::isfinite(size))
        return false;
    int n = 0;
    while (n < 31 && !(size < std::ldexp(1.0, n)))
        ++n;
    // Positions are 32-bit: the bottom end of a negative range must fit too.
    if (!(size < std::ldexp(1.0, n)) || (n == 31 && negative))
        return false;
    const bool thousandths = n < 4;
    const qint64 top = qint64(1) << n;
    Range r;
    r.exponent = n;
    r.minimum = int(thousandths ? -top * 1000 : -top);
    r.maximum = negative ? -r.minimum : 0;
    if (n < 2)
        r.tickFrequency = 100;
    else if (n < 4)
        r.tickFrequency = 1000;
    else if (n == 4)
        r.tickFrequency = 1;
    else if (n < 8)
        r.tickFrequency = 10;
    else if (n < 12)
        r.tickFrequency = 100;
    else if (n < 15)
        r.tickFrequency = 1000;
    else
        r.tickFrequency = 10000;
    r.largeChange = thousandths ? 1000 : 10;
    r.smallChange = thousandths ? 100 : 1;
    r.value = NumberText::clampToInt32(thousandths ? -number * 1000.0 : -number);
    *range = r;
    return true;
}

QString NumericSlider::valueText(int minimum, int value, bool wholeOnly, int *snapped)
{
    if (snapped)
        *snapped = value;
    if (!isThousandths(minimum))
        return NumberText::format(-double(value));
    if (wholeOnly) {
        if (snapped)
            *snapped = (value / 1000) * 1000;
        return NumberText::format(-double(value / 1000));
    }
    return NumberText::format(-double(value) / 1000.0);
}
