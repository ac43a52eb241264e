/*
 * Parses, formats and rounds p-field numbers. format hands off to NumericEditing. read takes a
 * lenient leading number out of typed text. toWhole turns a stored text into a bounded whole
 * number with the same half-to-even rounding as roundHalfEven.
 */
#include "core/csound/pfieldnumbers.h"

#include "core/text/numericediting.h"

#include <QLocale>

#include <cmath>

namespace PFieldNumbers {

QString format(double value)
{
    return NumericEditing::formatNumber(value);
}

double read(QStringView text)
{
    // The characters that count, blanks left out.
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c;
    }
    const qsizetype n = s.size();
    if (n >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        // Any other letter after "&" gives base 0, and the text is read as decimal, where the "&"
        // ends the number at once, so "&X1" reads 0.
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base) {
            double v = 0;
            for (qsizetype i = 2; i < n; ++i) {
                const char16_t c = s.at(i).toUpper().unicode();
                // 99 stands for any character that is not a hexadecimal digit, so it stops the
                // loop in both bases: "&H1F" reads 31 and "&O19" reads 1.
                const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
                if (d >= base)
                    break;
                v = v * base + d;
            }
            return v;
        }
    }
    qsizetype i = 0;
    QString number;
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        number += s.at(i++);
    const auto digits = [&] {
        qsizetype count = 0;
        // The code-point test keeps digits of other scripts, which isDigit accepts, out of the
        // number.
        while (i < n && s.at(i).isDigit() && s.at(i).unicode() < 128) {
            number += s.at(i++);
            ++count;
        }
        return count;
    };
    qsizetype mantissa = digits();
    if (i < n && s.at(i) == QLatin1Char('.')) {
        number += s.at(i++);
        mantissa += digits();
    }
    // A sign or point without digits, such as "+" or "-.", reads 0.
    if (mantissa == 0)
        return 0;
    if (i < n && (s.at(i).toUpper() == QLatin1Char('E') || s.at(i).toUpper() == QLatin1Char('D'))) {
        // Both "E" and "D" are written as "e" for QLocale. The exponent is kept only when digits
        // follow, so "2.5D3" reads 2500 and "7e" reads 7.
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            exponent += s.at(j++);
        const qsizetype first = j;
        while (j < n && s.at(j).isDigit() && s.at(j).unicode() < 128)
            exponent += s.at(j++);
        if (j > first)
            number += exponent;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(number, &ok);
    if (ok)
        return v;
    // Too large for a double: its sign's infinity gives way to the largest value.
    return number.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode takes halves to even.
    return std::nearbyint(value);
}

bool toWhole(const QString &text, int low, int high, int *result)
{
    bool ok = false;
    // Unlike read, the whole trimmed text must be a number, so "12abc" fails here. Infinities and
    // NaN fail before the range check.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double r = roundHalfEven(v);
    if (r < low || r > high)
        return false;
    *result = int(r);
    return true;
}

} // namespace PFieldNumbers
