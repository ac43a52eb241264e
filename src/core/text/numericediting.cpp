#include "core/text/numericediting.h"

#include "core/base/numbertext.h"

#include <algorithm>
#include <cmath>

bool NumericEditing::isNumberChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
           || c == QLatin1Char('-');
}

void NumericEditing::numberRun(const QString &text, int caret, int *start, int *end)
{
    const int n = int(text.size());
    caret = std::clamp(caret, 0, n);
    int e = caret;
    while (e < n && isNumberChar(text.at(e)))
        ++e;
    int s = caret;
    while (s > 0 && isNumberChar(text.at(s - 1)))
        --s;
    *start = s;
    *end = e;
}

bool NumericEditing::step(const QString &numberText, Operation operation, double random, QString *result)
{
    if (numberText.contains(QLatin1Char(',')))
        return false;
    bool ok = false;
    const double value = NumberText::toNumber(numberText, &ok);
    if (!ok)
        return false;
    double next = value;
    switch (operation) {
    case PlusOne: next = value + 1.0; break;
    case MinusOne: next = value - 1.0; break;
    case PlusTenth: next = value + 0.1; break;
    case MinusTenth: next = value - 0.1; break;
    case PlusTen: next = value + 10.0; break;
    case MinusTen: next = value - 10.0; break;
    case RandomFraction: next = NumberText::roundToDecimals(value * random, 3); break;
    default: return false;
    }
    if (!std::isfinite(next))
        return false;
    *result = NumberText::format(next);
    return true;
}

bool NumericEditing::isOverNumberAt(const QString &text, int n, int *caret)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (n <= 0 || n > text.size())
        return false;
    const QChar before = text.at(n - 1);
    const bool over = isDigit(before)
        || (before == QLatin1Char('.') && n < text.size() && isDigit(text.at(n)));
    if (over && caret)
        *caret = n;
    return over;
}
