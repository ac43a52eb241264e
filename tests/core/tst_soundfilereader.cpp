#include "sound/soundfilereader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <sndfile.h>

#include <cstring>
#include <vector>

// Sound files read through libsndfile: the format their headers give, the
// samples as floats from any frame, and the files it cannot read.
class tst_soundfilereader : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // A ramp of frames (value i / frames on every channel) in the given format.
    QString writeRamp(const QString &name, int format, int rate, int channels, int frames)
    {
        const QString path = m_dir.filePath(name);
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        if (!f)
            return QString();
        std::vector<float> data(size_t(frames) * channels);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                data[size_t(i) * channels + c] = float(i) / frames;
        sf_writef_float(f, data.data(), frames);
        sf_close(f);
        return path;
    }

    static std::vector<float> floats(const QByteArray &bytes)
    {
        std::vector<float> out(size_t(bytes.size()) / sizeof(float));
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
        return out;
    }

private slots:
    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addRow("wav 16 bit stereo") << int(SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 2 << 44100 << 16
                                           << qint64(1000) << qint64(176400);
        QTest::addRow("aiff 24 bit mono") << int(SF_FORMAT_AIFF | SF_FORMAT_PCM_24) << 48000 << 1 << 24000 << 24
                                          << qint64(500) << qint64(144000);
        QTest::addRow("wav 8 bit, length rounded to the nearest ms")
            << int(SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 8000 << 1 << 7996 << 8 << qint64(1000) << qint64(8000);
        QTest::addRow("au float, four channels") << int(SF_FORMAT_AU | SF_FORMAT_FLOAT) << 22050 << 4 << 2205 << 32
                                                 << qint64(100) << qint64(352800);
        QTest::addRow("flac") << int(SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 44100 << 2 << 4410 << 16 << qint64(100)
                              << qint64(176400);
    }

    void formats()
    {
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, frames);
        QFETCH(int, bits);
        QFETCH(qint64, lengthMs);
        QFETCH(qint64, bytesPerSecond);
        const QString path = writeRamp(QStringLiteral("f%1.snd").arg(QTest::currentDataTag()).remove(' '), format,
                                       rate, channels, frames);
        QVERIFY(!path.isEmpty());
        SoundFileReader reader;
        QString error;
        QVERIFY2(reader.openFile(path, error), qPrintable(error));
        const SoundFormat f = reader.format();
        QCOMPARE(f.sampleRate, rate);
        QCOMPARE(f.channels, channels);
        QCOMPARE(f.frames, qint64(frames));
        QCOMPARE(f.bitsPerSample, bits);
        QCOMPARE(f.lengthMs(), lengthMs);
        QCOMPARE(f.bytesPerSecond, bytesPerSecond);
        QVERIFY(!f.containerName.isEmpty());
        QCOMPARE(reader.path(), path);

        // Everything reads back as floats, all channels interleaved.
        const std::vector<float> all = floats(reader.readAll());
        QCOMPARE(all.size(), size_t(frames) * channels);
        QVERIFY(reader.atEnd());
        const int probe = frames / 2;
        QVERIFY(qAbs(all[size_t(probe) * channels + channels - 1] - float(probe) / frames) < 0.01f);
    }

    void readsFromTheFrameSought()
    {
        const QString path = writeRamp(QStringLiteral("ramp.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000, 2, 1000);
        SoundFileReader reader;
        QString error;
        QVERIFY(reader.openFile(path, error));
        QVERIFY(reader.seekFrame(250));
        QCOMPARE(reader.framePosition(), 250);
        std::vector<float> part = floats(reader.read(4 * sizeof(float)));
        QCOMPARE(part.size(), size_t(4));
        QCOMPARE(part[0], 0.25f);
        QCOMPARE(part[2], 0.251f);
        QCOMPARE(reader.framePosition(), 252);
        // A read of less than a frame gives nothing.
        QCOMPARE(reader.read(3).size(), 0);
        QVERIFY(reader.seekFrame(5000));
        QCOMPARE(reader.framePosition(), 1000);
        QVERIFY(reader.atEnd());
        QCOMPARE(reader.bytesAvailable(), 0);
        QVERIFY(reader.seekFrame(-3));
        QCOMPARE(reader.framePosition(), 0);
        QCOMPARE(reader.bytesAvailable(), qint64(1000 * 2 * sizeof(float)));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
        QTest::addRow("missing file") << "missing.wav" << QByteArray();
        QTest::addRow("text") << "text.wav" << QByteArray("just some text\n");
        QTest::addRow("MIDI") << "song.mid" << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0", 26);
        QTest::addRow("empty file") << "empty.wav" << QByteArray("");
    }

    void refusesWhatItCannotRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(name);
        if (!bytes.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        SoundFileReader reader;
        QString error;
        QVERIFY(!reader.openFile(path, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!reader.isFileOpen());
        QVERIFY(!reader.isOpen());
        QCOMPARE(reader.format().sampleRate, 0);
        QVERIFY(reader.atEnd());
    }

    void refusesAFolder()
    {
        SoundFileReader reader;
        QString error;
        QVERIFY(!reader.openFile(m_dir.path(), error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_soundfilereader)
#include "tst_soundfilereader.moc"
