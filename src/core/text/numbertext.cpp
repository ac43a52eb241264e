#include "core/text/numbertext.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace NumberText {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The end of the number that starts at from: optional sign, digits with an
// optional point and fraction (at least one digit in all), optional
// exponent (e or E, optional sign, digits). from itself when there is none.
qsizetype scanNumber(QStringView text, qsizetype from)
{
    qsizetype i = from;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return from;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The value of a number scanNumber() accepted, the same whatever the
// process locale says the decimal point is.
double toDouble(QStringView number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray latin1 = number.toLatin1();
    return strtod_l(latin1.constData(), nullptr, cLocale);
}

} // namespace

double toNumber(QStringView text, bool *ok)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const qsizetype end = scanNumber(text, start);
    qsizetype rest = end;
    while (rest < text.size() && isBlank(text[rest]))
        ++rest;
    double value = 0;
    bool valid = end > start && rest == text.size();
    if (valid) {
        value = toDouble(text.mid(start, end - start));
        if (!std::isfinite(value)) {
            valid = false;
            value = 0;
        }
    }
    if (ok)
        *ok = valid;
    return value;
}

double leadingNumber(QStringView text, bool *found)
{
    qsizetype start = 0;
    while (start < text.size() && (isBlank(text[start]) || text[start] == u'\n' || text[start] == u'\r'))
        ++start;
    const qsizetype end = scanNumber(text, start);
    if (found)
        *found = end > start;
    if (end == start)
        return 0;
    return toDouble(text.mid(start, end - start));
}

double roundHalfEven(double value)
{
    // Round to nearest, ties to even, whatever rounding mode is set.
    if (!std::isfinite(value))
        return value;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

double roundToDecimals(double value, int decimals)
{
    if (decimals <= 0)
        return roundHalfEven(value);
    if (decimals > 15)
        decimals = 15;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Past 2^52 a double has no fraction left to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return value;
    return roundHalfEven(scaled) / scale;
}

bool toInt32(double value, qint32 *out)
{
    const double whole = roundHalfEven(value);
    if (!(whole >= double(std::numeric_limits<qint32>::min()) && whole <= double(std::numeric_limits<qint32>::max())))
        return false;
    *out = qint32(whole);
    return true;
}

qint32 clampToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    qint32 result = 0;
    if (toInt32(value, &result))
        return result;
    return value > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
}

QString format(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QLocale::c().toString(value);
    QString s = QLocale::c().toString(value, 'g', 15);
    // Qt writes the exponent as e+20; the program writes E+20.
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace NumberText
