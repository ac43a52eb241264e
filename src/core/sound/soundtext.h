#pragma once

#include <QString>

// The texts the sound player shows: times, sizes, rates and the status line
// written when a sound file is opened.
namespace SoundText {

// Milliseconds as minutes and seconds ("0:05", "1:01", "10:00"): rounded to
// the nearest whole second, a half going to the even second (1500 ms and
// 2500 ms both give 0:02). A negative time reads 0:00.
QString timeText(qint64 ms);

// The duration of a sound: the time text from 1000 ms on, below that the
// milliseconds and "ms" ("999ms").
QString durationText(qint64 ms);

// A file size: below 1024 bytes "N bytes"; below 1 MiB the KiB, and from
// there the MiB, rounded to one decimal (a half to the even digit) and
// written without decimals when whole ("1Kb", "1.5Kb", "34.5Mb").
QString sizeText(qint64 bytes, const QString &decimalPoint);

// A byte rate in KiB per second with exactly one decimal, a half rounded
// up ("172.3Kbps").
QString rateText(qint64 bytesPerSecond, const QString &decimalPoint);

// What the player knows of an opened sound, for its status line.
struct OpenedSound
{
    QString path;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    // The device's product name, shown when it reports no sample rate.
    QString product;
    qint64 lengthMs = 0;
    qint64 fileSize = 0;
    qint64 bytesPerSecond = 0;
};

// The status line of an opened sound: the path, then " - 44100Hz 16bit
// Stereo" (or " - " and the product name when there is no sample rate),
// " - duration: 3:25", " - size: 34.5Mb" and, when the rate is known,
// " - 172.3Kbps".
QString statusLine(const OpenedSound &sound, const QString &decimalPoint);

} // namespace SoundText
