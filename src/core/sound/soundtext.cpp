/*
 * Formats sound times, sizes and rates in integer arithmetic, rounding through roundHalfEven() and
 * tenthsText(), and joins them into the status line.
 */
#include "core/sound/soundtext.h"

namespace {

// num / den rounded to a whole number, a half going to the even one.
qint64 roundHalfEven(qint64 num, qint64 den)
{
    // Rounds as described only for num at least zero and den above zero. For 1500/1000, q is 1 and
    // twiceRest 1000 equals den with q odd, giving 2; 2500/1000 stays 2.
    qint64 q = num / den;
    const qint64 twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        ++q;
    return q;
}

// tenths as "12.3", or "12" when the tenths are whole.
QString tenthsText(qint64 tenths, bool keepZero, const QString &decimalPoint)
{
    // The tenths 15 give "1" and digit 5, so "1.5"; 10 gives "1", or "1.0" with keepZero.
    const qint64 digit = tenths % 10;
    QString text = QString::number(tenths / 10);
    if (digit != 0 || keepZero)
        text += decimalPoint + QString::number(digit);
    return text;
}

} // namespace

namespace SoundText {

QString timeText(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    const qint64 seconds = roundHalfEven(ms, 1000);
    // seconds % 60 is padded to two digits: 61000 ms gives 61 s, which reads "1:01".
    return QString::number(seconds / 60) + QLatin1Char(':')
           + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString durationText(qint64 ms)
{
    if (ms >= 1000)
        return timeText(ms);
    return QString::number(ms) + QStringLiteral("ms");
}

QString sizeText(qint64 bytes, const QString &decimalPoint)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1048576)
        return tenthsText(roundHalfEven(bytes * 10, 1024), false, decimalPoint) + QStringLiteral("Kb");
    return tenthsText(roundHalfEven(bytes * 10, 1048576), false, decimalPoint) + QStringLiteral("Mb");
}

QString rateText(qint64 bytesPerSecond, const QString &decimalPoint)
{
    // Adding 512 rounds a half up: 176400 B/s gives 1764512/1024 = 1723 tenths, which reads
    // "172.3Kbps".
    const qint64 tenths = (bytesPerSecond * 10 + 512) / 1024;
    return tenthsText(tenths, true, decimalPoint) + QStringLiteral("Kbps");
}

QString statusLine(const OpenedSound &sound, const QString &decimalPoint)
{
    QString line = sound.path;
    if (sound.sampleRate != 0) {
        line += QStringLiteral(" - ") + QString::number(sound.sampleRate) + QStringLiteral("Hz ")
                + QString::number(sound.bitsPerSample) + QStringLiteral("bit ");
        // Channel counts other than one or two get no word.
        if (sound.channels == 1)
            line += QStringLiteral("Mono");
        else if (sound.channels == 2)
            line += QStringLiteral("Stereo");
    } else {
        line += QStringLiteral(" - ") + sound.product.trimmed();
    }
    line += QStringLiteral(" - duration: ") + durationText(sound.lengthMs);
    line += QStringLiteral(" - size: ") + sizeText(sound.fileSize, decimalPoint);
    if (sound.bytesPerSecond != 0)
        line += QStringLiteral(" - ") + rateText(sound.bytesPerSecond, decimalPoint);
    return line;
}

} // namespace SoundText
