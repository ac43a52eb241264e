#include "core/base/numbertext.h"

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
    // A lone sign or point, such as "-.", is no number, and from is returned rather than the
    // position past the sign.
    if (digits == 0)
        return from;
    // The exponent counts only if a digit follows it. In "1e+" the scan ends at 1 and leaves "e+"
    // for the caller to reject.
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
    // This is made once and kept for the whole process, so strtod_l reads '.' as the point
    // whatever setlocale has set.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // Every caller passes only ASCII signs, digits, points and e, so Latin-1 loses nothing.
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
    // A number must be found and followed by nothing but blanks. " 12 " passes, while "12a" and ""
    // fail.
    bool valid = end > start && rest == text.size();
    if (valid) {
        value = toDouble(text.mid(start, end - start));
        // An overflow such as "1e999" gives infinity, which is reported as invalid with the value
        // 0.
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
    // Blanks, TABs and line feeds count for nothing, wherever they stand.
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (isBlank(text[i]) || text[i] == u'\n'))
            ++i;
    };
    const auto at = [&](qsizetype k) { return k < text.size() ? text[k] : QChar(); };
    if (found)
        *found = false;
    skipBlanks();
    // "&H" and "&O" start a hexadecimal and an octal whole number.
    if (at(i) == u'&') {
        qsizetype k = i + 1;
        while (k < text.size() && (isBlank(text[k]) || text[k] == u'\n'))
            ++k;
        const QChar kind = at(k).toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (!base)
            return 0;
        i = k + 1;
        double value = 0;
        bool any = false;
        for (skipBlanks(); i < text.size(); ++i, skipBlanks()) {
            const char16_t c = text[i].toUpper().unicode();
            // Any other character gets 99, which is never below a base, so it ends the digits.
            const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
            if (d >= base)
                break;
            value = value * base + d;
            any = true;
        }
        if (found)
            *found = any;
        return value;
    }
    QString number;
    if (at(i) == u'+' || at(i) == u'-') {
        number += text[i++];
        skipBlanks();
    }
    qsizetype digits = 0;
    const auto readDigits = [&] {
        for (skipBlanks(); isDigit(at(i)); ++i, skipBlanks()) {
            number += text[i];
            ++digits;
        }
    };
    readDigits();
    if (at(i) == u'.') {
        number += u'.';
        ++i;
        readDigits();
    }
    // A sign or point with no digits gives 0, and found stays false.
    if (digits == 0)
        return 0;
    const QChar e = at(i).toUpper();
    // D is taken as an exponent letter like E and is written as e for strtod. For example, "1.5 D
    // 2" becomes "1.5e2", which is 150.
    if (e == u'E' || e == u'D') {
        qsizetype k = i + 1;
        QString exponent = QStringLiteral("e");
        while (k < text.size() && (isBlank(text[k]) || text[k] == u'\n'))
            ++k;
        if (at(k) == u'+' || at(k) == u'-')
            exponent += text[k++];
        while (k < text.size() && (isBlank(text[k]) || text[k] == u'\n'))
            ++k;
        // Without a digit after it, the letter is no exponent, so "2E" reads as 2.
        if (isDigit(at(k))) {
            while (k < text.size() && (isDigit(text[k]) || isBlank(text[k]) || text[k] == u'\n')) {
                if (isDigit(text[k]))
                    exponent += text[k];
                ++k;
            }
            number += exponent;
        }
    }
    if (found)
        *found = true;
    return toDouble(number);
}

double roundHalfEven(double value)
{
    // Round to nearest, ties to even, whatever rounding mode is set.
    if (!std::isfinite(value))
        return value;
    double whole = std::floor(value);
    // For -2.5 the floor is -3 and the fraction is 0.5. Since -3 is odd, the result is -2, while
    // 2.5 stays 2.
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
    // With 1 decimal, 1.25 scales to 12.5, rounds to 12 and gives 1.2.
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
    // The range test is negated so that NaN, which fails every comparison, is refused too.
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
    // Values out of range, infinities included, clamp to the bound on their side. NaN gave 0
    // above.
    return value > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
}

bool toWhole(QStringView text, int low, int high, int *result)
{
    bool ok = false;
    // The value is rounded before the range test. With low 0 and high 2, "2.5" gives 2, while
    // "2.6" gives 3 and fails.
    const double whole = roundHalfEven(toNumber(text, &ok));
    if (!ok || whole < low || whole > high)
        return false;
    *result = int(whole);
    return true;
}

namespace {

QString plainForm(double value, int digits)
{
    // Zero prints as "0", and so does negative zero, since it compares equal to 0.
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QLocale::c().toString(value);
    QString s = QLocale::c().toString(value, 'g', digits);
    // Qt writes the exponent as e+20; the program writes E+20.
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    // The zero before the point is dropped, so 0.25 becomes ".25" and -0.25 becomes "-.25".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace

QString format(double value)
{
    return plainForm(value, 15);
}

QString formatExact(double value)
{
    QString s = plainForm(value, 15);
    // Tries 16 and then 17 significant digits, until the text reads back as the same value.
    for (int digits = 16; digits <= 17 && std::isfinite(value) && toNumber(s) != value; ++digits)
        s = plainForm(value, digits);
    return s;
}

} // namespace NumberText
