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

namespace {

// The decimals a number's text is written with: the digits after its
// point, less the exponent ("2.50" 2, "25E-2" 2, "1.5E3" 0).
int decimalsOf(QStringView text)
{
    text = text.trimmed();
    qsizetype exponentAt = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    const QStringView mantissa = exponentAt < 0 ? text : text.left(exponentAt);
    const qsizetype point = mantissa.indexOf(u'.');
    qint64 decimals = point < 0 ? 0 : mantissa.size() - point - 1;
    if (exponentAt >= 0) {
        bool ok = false;
        const qint64 exponent = text.mid(exponentAt + 1).toLongLong(&ok);
        if (ok)
            decimals -= std::clamp<qint64>(exponent, -400, 400);
    }
    return int(std::clamp<qint64>(decimals, 0, 400));
}

} // namespace

bool NumericEditing::step(const QString &numberText, Operation operation, double random, QString *result)
{
    if (numberText.contains(QLatin1Char(',')))
        return false;
    bool ok = false;
    const double value = NumberText::toNumber(numberText, &ok);
    if (!ok)
        return false;
    // A step is a decimal sum: the result has the decimals of the number or
    // of the step, whichever has more, so a step up and back gives the
    // number it started from (0.8 + 10 - 10 is 0.8, not the double's
    // 0.8000000000000007).
    double next = value;
    int decimals = decimalsOf(numberText);
    switch (operation) {
    case PlusOne: next = value + 1.0; break;
    case MinusOne: next = value - 1.0; break;
    case PlusTenth: next = value + 0.1; decimals = std::max(decimals, 1); break;
    case MinusTenth: next = value - 0.1; decimals = std::max(decimals, 1); break;
    case PlusTen: next = value + 10.0; break;
    case MinusTen: next = value - 10.0; break;
    case RandomFraction: decimals = 3; next = value * random; break;
    default: return false;
    }
    next = NumberText::roundToDecimals(next, std::min(decimals, 15));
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
