#pragma once

#include <QString>

#include <optional>

// The Csound texts the Insert menu's dialogs write into a document, and the
// rules behind their boxes. Every text is built with the line break it is
// given, the document's own (EditorLines::editorLineBreak).
namespace InsertionTexts {

// ---- orchestra header ----------------------------------------------------

struct Header {
    // Empty when the values make a header; else the message that says why not.
    QString message;
    // Which box the message is about: 0 the sample rate, 1 the control rate.
    int field = 0;
    QString text;
    // What the dialog stores: the sample rate as a whole number and the
    // control rate in the form written into the header.
    QString sampleRate;
    QString controlRate;
};

// The header "sr = ", "kr = ", "ksmps = ", "nchnls = ", each line ended by
// lineBreak. The sample rate is the leading number of its text rounded to a
// whole number (halves to even); it must be at least 1 and fit in 32 bits
// ("Invalid sample rate"). The control rate is the leading number of its
// text, written in the plain form; rounded, it must be at least 1 ("Invalid
// K-rate") and divide the sample rate (the same, saying that it does not
// divide it). ksmps is the sample rate divided by the
// rounded control rate. The channels are written as typed.
Header orchestraHeader(const QString &sampleRate, const QString &controlRate, const QString &channels,
                       const QString &lineBreak);

// The control rate one step up (the next larger divisor of the sample rate,
// at most the sample rate itself) or down (the next smaller divisor, at least
// 1) from the leading number of controlRate. Nothing when the sample rate is
// not at least 1: there is nothing to divide.
std::optional<qint32> stepControlRate(const QString &sampleRate, const QString &controlRate, bool up);

// ---- random number -------------------------------------------------------

// The most decimals a random number is written with.
constexpr int MaximumDigits = 15;

struct RandomNumber {
    bool ok = false;  // false: a box holds no number (nothing is inserted)
    QString text;     // the number in the plain form
    bool digitsCut = false;  // the number of decimals was above 15 and counts as 15
};

// Reads a box of the random-number dialog as a number: the program's plain
// form ("-.5", "1e3"), or the system's own number format ("0,5" where a comma
// is the decimal separator).
std::optional<double> readNumberBox(const QString &text);

// min + (max - min) * r, rounded to the whole part of the size of digits
// decimals (at most 15), halves to even, in the plain form. r is the drawn
// fraction, 0 <= r < 1. Not ok when a box holds no number or the value is
// too large to compute.
RandomNumber randomNumber(const QString &min, const QString &max, const QString &digits, float r);

// ---- instrument, macro, include ------------------------------------------

struct Insertion {
    QString message;  // empty when the text can be inserted
    QString text;
    // The part of text to select after inserting it.
    int selectionOffset = 0;
    int selectionLength = 0;
};

// "instr " + number + (" ; " + name when the name is not empty), an empty
// line, ";instrument body" (selected), an empty line and "endin", with no
// break after it. The number is the leading number of its text and must be
// greater than 0.
Insertion instrument(const QString &number, const QString &name, const QString &lineBreak);

// "#define " + name + "(" + arguments + ")" + " #" + replacement + "#". The
// arguments are the pieces of the text cut at "'", each trimmed, joined by
// "'"; no parentheses when there are none. An empty replacement becomes the
// placeholder ";Replacement text here"; the replacement (or placeholder) is
// selected; its line breaks become lineBreak. The name must not be empty
// and the replacement must not hold "#".
Insertion macroDefinition(const QString &name, const QString &arguments, const QString &replacement,
                          const QString &lineBreak);

// "#include " + the file in double quotes, no line break. The file must not
// be empty.
Insertion includeStatement(const QString &file);

// The file of an include statement relative to the document's folder, when
// it lies in that folder or below it: "/music/inc/x.orc" beside the document
// "/music/song.orc" becomes "inc/x.orc". Any other text, and any text for a
// document without a path, stays as it is.
QString relativeInclude(const QString &documentPath, const QString &file);

} // namespace InsertionTexts
