/*
 * Builds the texts the program inserts into Csound code from the entries of its dialog boxes: an
 * orchestra header, an instrument skeleton, a macro definition, an include line and a random
 * number. It also steps a control rate to the divisors of the sample rate. An Insertion carries
 * either the text with the range to select after inserting it, or a message when the entry is
 * refused. A Header also names the box at fault.
 */
#include "core/csound/insertiontexts.h"

#include "core/text/editorlines.h"
#include "core/base/numbertext.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace InsertionTexts {

namespace {

// The divisor of n (n >= 1) nearest to from in the direction asked: the
// smallest one at least from, or the largest one at most from.
qint32 nearestDivisor(qint32 n, qint64 from, bool up)
{
    // n is itself the smallest divisor at least from, once from has reached n; 1 is the largest at
    // most from.
    if (up && from >= n)
        return n;
    if (!up && from <= 1)
        return 1;
    // The search starts from a divisor that always qualifies, so it never returns a non-divisor.
    // For example, n = 44100 and from = 101 going up gives 105, because 101 to 104 do not divide
    // 44100.
    qint64 best = up ? n : 1;
    // Divisors come in pairs d and n / d with d <= sqrt(n).
    for (qint64 d = 1; d * d <= n; ++d) {
        if (n % d != 0)
            continue;
        for (const qint64 candidate : {d, n / d}) {
            if (up && candidate >= from && candidate < best)
                best = candidate;
            if (!up && candidate <= from && candidate > best)
                best = candidate;
        }
    }
    return qint32(best);
}

// The sample rate of its box: the leading number rounded, when it is at
// least 1 and fits in 32 bits.
std::optional<qint32> sampleRateOf(const QString &text)
{
    qint32 rate = 0;
    if (!NumberText::toInt32(NumberText::leadingNumber(text), &rate) || rate < 1)
        return std::nullopt;
    return rate;
}

} // namespace

Header orchestraHeader(const QString &sampleRate, const QString &controlRate, const QString &channels,
                       const QString &lineBreak)
{
    Header h;
    const std::optional<qint32> sr = sampleRateOf(sampleRate);
    if (!sr) {
        h.message = QStringLiteral("Invalid sample rate");
        // The field is the index of the box at fault: 0 for the sample rate, 1 for the control
        // rate.
        h.field = 0;
        return h;
    }
    // The control rate is kept as a number to write it back. Its whole value is used to test
    // divisibility and to derive ksmps.
    const double kr = NumberText::leadingNumber(controlRate);
    qint32 wholeKr = 0;
    if (!NumberText::toInt32(kr, &wholeKr) || wholeKr < 1) {
        h.message = QStringLiteral("Invalid K-rate");
        h.field = 1;
        return h;
    }
    // For example, sr 44100 with kr 4410 gives ksmps = 10, while kr 4000 is refused because 44100
    // % 4000 = 100.
    if (*sr % wholeKr != 0) {
        h.message = QStringLiteral("Invalid K-rate\r\n\r\nThe control rate %1 does not divide the sample rate %2.")
                        .arg(NumberText::format(kr), QString::number(*sr));
        h.field = 1;
        return h;
    }
    h.sampleRate = QString::number(*sr);
    h.controlRate = NumberText::format(kr);
    // Every line, the last included, ends with lineBreak. The channel count is written as typed.
    h.text = QStringLiteral("sr = ") + h.sampleRate + lineBreak + QStringLiteral("kr = ") + h.controlRate
        + lineBreak + QStringLiteral("ksmps = ") + QString::number(*sr / wholeKr) + lineBreak
        + QStringLiteral("nchnls = ") + channels + lineBreak;
    return h;
}

std::optional<qint32> stepControlRate(const QString &sampleRate, const QString &controlRate, bool up)
{
    const std::optional<qint32> sr = sampleRateOf(sampleRate);
    if (!sr)
        return std::nullopt;
    // One step past the current rate, then the nearest divisor. With sr 44100, kr 100 gives 105
    // going up (from 101) and 98 going down (from 99).
    const double start = NumberText::roundHalfEven(NumberText::leadingNumber(controlRate) + (up ? 1.0 : -1.0));
    // Beyond the sample rate only the sample rate divides it; below 1 only 1.
    const qint64 from = std::isnan(start) ? 1 : qint64(std::clamp(start, 1.0, double(*sr)));
    return nearestDivisor(*sr, from, up);
}

std::optional<double> readNumberBox(const QString &text)
{
    bool ok = false;
    // Falls back to the system locale, for input such as a decimal comma. NaN and infinite values
    // are refused.
    double value = NumberText::toNumber(text, &ok);
    if (!ok)
        value = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

RandomNumber randomNumber(const QString &min, const QString &max, const QString &digits, float r)
{
    RandomNumber result;
    const std::optional<double> high = readNumberBox(max);
    const std::optional<double> low = readNumberBox(min);
    // All three boxes must read as numbers; the digits box is checked only for that.
    if (!high || !low || !readNumberBox(digits))
        return result;
    // The number of places is the whole part of the magnitude and is capped at MaximumDigits.
    // digitsCut tests the signed value, so "-3.7" gives 3 places and is not cut.
    const double places = std::trunc(std::fabs(NumberText::leadingNumber(digits)));
    result.digitsCut = NumberText::leadingNumber(digits) > MaximumDigits;
    // For example, min 2, max 4 and r 0.25 give 2.5. A range so wide that this overflows to
    // infinity leaves ok false.
    const double value = *low + (*high - *low) * double(r);
    if (!std::isfinite(value))
        return result;
    result.ok = true;
    result.text = NumberText::format(NumberText::roundToDecimals(value, int(std::min(places, double(MaximumDigits)))));
    return result;
}

Insertion instrument(const QString &number, const QString &name, const QString &lineBreak)
{
    Insertion ins;
    const double n = NumberText::leadingNumber(number);
    // Written as !(n > 0), this also refuses NaN.
    if (!(n > 0) || !std::isfinite(n)) {
        ins.message = QStringLiteral("Specify an Instrument number or press Cancel.");
        return ins;
    }
    const QString placeholder = QStringLiteral(";instrument body");
    // For example, number "3" and name "osc" give "instr 3 ; osc" followed by two line breaks.
    const QString head = QStringLiteral("instr ") + NumberText::format(n)
        + (name.isEmpty() ? QString() : QStringLiteral(" ; ") + name) + lineBreak + lineBreak;
    ins.text = head + placeholder + lineBreak + lineBreak + QStringLiteral("endin");
    // The selection covers the placeholder, so typing replaces it.
    ins.selectionOffset = int(head.size());
    ins.selectionLength = int(placeholder.size());
    return ins;
}

Insertion macroDefinition(const QString &name, const QString &arguments, const QString &replacement,
                          const QString &lineBreak)
{
    Insertion ins;
    if (name.isEmpty()) {
        ins.message = QStringLiteral("Specify a Macro name or press Cancel.");
        return ins;
    }
    QString list;
    // Arguments are separated by apostrophes. Empty pieces are dropped and the rest trimmed, so
    // "a''b" and " a ' b" both give "(a'b)".
    const QStringList pieces = arguments.split(QLatin1Char('\''));
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        // A piece of blanks passes as an empty argument after the first one.
        const QString trimmed = piece.trimmed();
        list += list.isEmpty() ? trimmed : QLatin1Char('\'') + trimmed;
    }
    if (!list.isEmpty())
        list = QLatin1Char('(') + list + QLatin1Char(')');
    QString body;
    if (replacement.isEmpty()) {
        body = QStringLiteral(";Replacement text here");
    } else if (replacement.contains(QLatin1Char('#'))) {
        ins.message = QStringLiteral("Replacement text contains a #.");
        return ins;
    } else {
        body = EditorLines::withLineBreaks(replacement, lineBreak);
    }
    // For example, name "M" with arguments "a'b" gives "#define M(a'b) #".
    const QString head = QStringLiteral("#define ") + name + list + QStringLiteral(" #");
    ins.text = head + body + QLatin1Char('#');
    ins.selectionOffset = int(head.size());
    ins.selectionLength = int(body.size());
    return ins;
}

Insertion includeStatement(const QString &file)
{
    Insertion ins;
    if (file.isEmpty()) {
        ins.message = QStringLiteral("Specify a File to include or press Cancel.");
        return ins;
    }
    ins.text = QStringLiteral("#include \"") + file + QLatin1Char('"');
    // The selection starts just after the closing quote.
    ins.selectionOffset = int(ins.text.size());
    return ins;
}

QString relativeInclude(const QString &documentPath, const QString &file)
{
    const qsizetype slash = documentPath.lastIndexOf(QLatin1Char('/'));
    if (file.isEmpty() || slash < 0)
        return file;
    // File names are case-sensitive here: /Music is not /music.
    const QString folder = documentPath.left(slash + 1);
    if (!file.startsWith(folder))
        return file;
    return file.mid(folder.size());
}

} // namespace InsertionTexts
