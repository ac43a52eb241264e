#pragma once

#include <QString>
#include <QStringView>

// The number rules of the instrument tools, kept in one place: the text a
// number is shown and stored as, how a typed text is read, and rounding to
// whole numbers.
namespace PFieldNumbers {

// "." as the point whatever the locale, no group separators, "-" before
// negative values, no "0" before the point strictly between -1 and 1 (.5,
// -.25), no trailing zeros, at most 15 significant digits; the exponent form
// (1E+20, 1E-05) from a decimal exponent of 15 up or below -4.
QString format(double value);

// The leading number of a typed text. Blanks, TABs and line feeds anywhere
// are skipped; then an optional sign, digits, an optional "." with digits
// and an optional exponent ("E" or "D", a sign, digits) make the number, and
// the first other character ends it. "&H" and "&O" start a hexadecimal and
// an octal whole number. A text without a number reads 0: "12abc" reads 12,
// "1 000" reads 1000.
double read(QStringView text);

// The nearest whole number, a half going to the even neighbour (2.5 gives 2,
// 3.5 gives 4).
double roundHalfEven(double value);

// A stored whole-number attribute: the text (blanks around it allowed) as a
// number, rounded half to even, within [low, high]. False for an empty or
// non-numeric text or a value outside the range.
bool toWhole(const QString &text, int low, int high, int *result);

} // namespace PFieldNumbers
