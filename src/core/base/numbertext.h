#pragma once

#include <QString>
#include <QStringView>

// Numbers in text, read and written the one way the whole program uses:
// a point is the decimal separator whatever the locale says, and rounding
// to a whole number or to a number of decimals sends halves to the even
// neighbour.
namespace NumberText {

// The whole text as one number: optional blanks, a sign, digits with an
// optional point and fraction, an optional exponent ("25E-2"), optional
// blanks. Anything else (trailing text, a comma, "inf", a value too large
// for a double) is no number: *ok is set false and 0 returned.
double toNumber(QStringView text, bool *ok = nullptr);

// The number at the start of the text, read as the classic leading-number
// rule reads it: blanks, TABs and line feeds are skipped wherever they stand
// ("1 000" gives 1000); an optional sign, digits with an optional point and
// fraction and an optional exponent ("E" or "D", a sign, digits) make the
// number, and the first other character ends it ("12.5pt" gives 12.5,
// "1.2.3" gives 1.2, "1,5" gives 1). "&H" and "&O" start a hexadecimal and
// an octal whole number ("&H1F" gives 31). A text that does not start with a
// number gives 0 and sets *found false. A number too large for a double
// gives an infinity.
double leadingNumber(QStringView text, bool *found = nullptr);

// The nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4).
double roundHalfEven(double value);
// The nearest number with at most decimals (0 to 15) decimals, halves to the
// even last digit. A value too large to have decimals at that scale is
// returned as it is.
double roundToDecimals(double value, int decimals);
// The nearest whole number in 32 bits, halves to even; false (and *out
// untouched) when it lies outside that range or the value is not finite.
bool toInt32(double value, qint32 *out);
// As toInt32, but a value outside the range gives the nearest end and NaN 0.
qint32 clampToInt32(double value);
// A text that is a number (toNumber), rounded to a whole number, within
// [low, high]; false (and *result untouched) otherwise.
bool toWhole(QStringView text, int low, int high, int *result);

// The plain form: a point as the separator, at most 15 significant digits,
// no trailing zeros, no point for a whole number, no zero before the point
// for sizes below 1 (.5, -.25), a leading minus for negative numbers, and
// the exponent form ("1E+20", "1E-20") for very large or very small sizes.
QString format(double value);
// The plain form of format() with as many significant digits as the value
// needs to be read back as itself (leadingNumber, toNumber): the same text
// as format() for every value 15 digits hold, up to 17 for the others. A
// value that is not finite gives format()'s text.
QString formatExact(double value);

} // namespace NumberText
