/*
 * Checks SoundText's static text helpers against tables of inputs and expected strings, with each
 * data function feeding its slot through QFETCH. The times slot checks timeText and durationText
 * on the same milliseconds. The sizes and rates slots check sizeText and rateText with a decimal
 * separator passed in. The statusLines slot builds an OpenedSound and compares the whole line that
 * statusLine makes from it. No state is shared between slots, and each row runs its slot once.
 */
#include "core/sound/soundtext.h"

#include <QtTest>

// The player's texts: times rounded half to even, sizes in bytes, Kb and Mb,
// rates with one decimal, and the status line of an opened sound.
class tst_soundtext : public QObject
{
    Q_OBJECT
private slots:
    void times_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("duration");
        // Under one second durationText gives the raw milliseconds, while timeText still rounds to
        // whole seconds, so 999 reads "0:01" and "999ms".
        QTest::addRow("nothing") << qint64(0) << "0:00" << "0ms";
        QTest::addRow("just under a second") << qint64(999) << "0:01" << "999ms";
        QTest::addRow("one second") << qint64(1000) << "0:01" << "0:01";
        QTest::addRow("a half goes to the even second (2)") << qint64(1500) << "0:02" << "0:02";
        QTest::addRow("a half goes to the even second (2, from 2.5)") << qint64(2500) << "0:02" << "0:02";
        QTest::addRow("a half goes to the even second (4)") << qint64(3500) << "0:04" << "0:04";
        QTest::addRow("just past a half rounds up") << qint64(2501) << "0:03" << "0:03";
        // 59500 ms is 59.5 s, which rounds to the even 60 and so shows as one minute.
        QTest::addRow("rounding carries into the minutes") << qint64(59500) << "1:00" << "1:00";
        QTest::addRow("a minute and a second") << qint64(61000) << "1:01" << "1:01";
        QTest::addRow("ten minutes") << qint64(600000) << "10:00" << "10:00";
        QTest::addRow("205 seconds") << qint64(205000) << "3:25" << "3:25";
        // A negative length keeps its milliseconds in durationText, but timeText gives "0:00"
        // rather than a negative time.
        QTest::addRow("past the end, counting down") << qint64(-40) << "0:00" << "-40ms";
    }

    void times()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, time);
        QFETCH(QString, duration);
        QCOMPARE(SoundText::timeText(ms), time);
        QCOMPARE(SoundText::durationText(ms), duration);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("text");
        // 1023 is the last value written in bytes; from 1024 the text is in Kb, with no decimal
        // when the tenth rounds to zero.
        QTest::addRow("below a Kb") << qint64(1023) << "." << "1023 bytes";
        QTest::addRow("one Kb, whole") << qint64(1024) << "." << "1Kb";
        QTest::addRow("a Kb and a half") << qint64(1536) << "." << "1.5Kb";
        QTest::addRow("the user's decimal separator") << qint64(1536) << "," << "1,5Kb";
        // 1280 / 1024 = 1.25, and the half tenth goes down to the even 2; 1792 / 1024 = 1.75 goes
        // up to the even 8.
        QTest::addRow("a half tenth goes to the even digit, down (1.25Kb)") << qint64(1280) << "." << "1.2Kb";
        QTest::addRow("a half tenth goes to the even digit, up (1.75Kb)") << qint64(1792) << "." << "1.8Kb";
        QTest::addRow("a half tenth of a Mb, down (1.25Mb)") << qint64(1310720) << "." << "1.2Mb";
        QTest::addRow("a half tenth of a Mb, up (1.75Mb)") << qint64(1835008) << "." << "1.8Mb";
        // 1048575 bytes is 1023.999 Kb, which rounds to 1024Kb: the Mb unit starts only at 1048576
        // itself.
        QTest::addRow("just under a Mb") << qint64(1048575) << "." << "1024Kb";
        QTest::addRow("one Mb") << qint64(1048576) << "." << "1Mb";
        // 36162044 / 1048576 = 34.49, shown as 34.5Mb; statusLines uses the same file size in
        // every row.
        QTest::addRow("a long song") << qint64(36162044) << "." << "34.5Mb";
    }

    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, point);
        QFETCH(QString, text);
        QCOMPARE(SoundText::sizeText(bytes, point), text);
    }

    void rates_data()
    {
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<QString>("text");
        // 176400 / 1024 = 172.27, so one decimal gives 172.3.
        QTest::addRow("CD quality") << qint64(176400) << "172.3Kbps";
        QTest::addRow("a whole number keeps its decimal") << qint64(1024) << "1.0Kbps";
        // Unlike sizeText, the half tenth here goes up: 1280 / 1024 = 1.25 gives 1.3, while 1279
        // gives 1.249 and so 1.2.
        QTest::addRow("a half tenth rounds up (1.25)") << qint64(1280) << "1.3Kbps";
        QTest::addRow("below a half tenth rounds down") << qint64(1279) << "1.2Kbps";
        QTest::addRow("small") << qint64(8000) << "7.8Kbps";
    }

    void rates()
    {
        QFETCH(qint64, bytesPerSecond);
        QFETCH(QString, text);
        QCOMPARE(SoundText::rateText(bytesPerSecond, QStringLiteral(".")), text);
    }

    void statusLines_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<QString>("line");
        QTest::addRow("a stereo song")
            << 44100 << 2 << qint64(205000) << qint64(176400)
            << "/m/a b.wav - 44100Hz 16bit Stereo - duration: 3:25 - size: 34.5Mb - 172.3Kbps";
        QTest::addRow("mono, short")
            << 44100 << 1 << qint64(999) << qint64(176400)
            << "/m/a b.wav - 44100Hz 16bit Mono - duration: 999ms - size: 34.5Mb - 172.3Kbps";
        // With six channels the channel word is empty, which leaves two blanks before the dash; a
        // zero byte rate drops the rate part at the end.
        QTest::addRow("more than two channels: no channel word")
            << 48000 << 6 << qint64(205000) << qint64(0)
            << "/m/a b.wav - 48000Hz 16bit  - duration: 3:25 - size: 34.5Mb";
        // A zero sample rate puts the product in place of the rate, bits and channels, trimmed of
        // the blanks the slot gives it.
        QTest::addRow("no sample rate: the product name")
            << 0 << 2 << qint64(0) << qint64(0) << "/m/a b.wav - Sequencer - duration: 0ms - size: 34.5Mb";
    }

    void statusLines()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(qint64, lengthMs);
        QFETCH(qint64, bytesPerSecond);
        QFETCH(QString, line);
        // Only the sample rate, channels, length and byte rate vary by row; the path, the 16 bits,
        // the product and the file size are the same for all rows.
        SoundText::OpenedSound sound;
        sound.path = QStringLiteral("/m/a b.wav");
        sound.sampleRate = rate;
        sound.bitsPerSample = 16;
        sound.channels = channels;
        sound.product = QStringLiteral("  Sequencer ");
        sound.lengthMs = lengthMs;
        sound.fileSize = 36162044;
        sound.bytesPerSecond = bytesPerSecond;
        QCOMPARE(SoundText::statusLine(sound, QStringLiteral(".")), line);
    }
};

QTEST_GUILESS_MAIN(tst_soundtext)
#include "tst_soundtext.moc"
