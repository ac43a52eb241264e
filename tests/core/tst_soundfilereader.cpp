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

    // The stream delivered to a sink says which frame of the file was heard
    // once so much of it was: across seeks (the place asked for shows until
    // it is heard), silences (the file waits at its frame and goes on from
    // it), the silence after the end and the returns to the start. Steps on
    // a ramp of 1000 frames: "read N", "seek F", "start F N" (a new stream
    // from F, after N frames of silence), "resume H N" (a new stream going
    // on from the stream frame H, after N frames of silence), "silent",
    // "sound", "loop", "end N" (frames of silence after the end).
    void streamTellsTheFrameHeard_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<qint64>>("heard");
        QTest::addColumn<QList<qint64>>("frames");
        QTest::addColumn<qint64>("streamed");
        QTest::addRow("plain") << "read 300" << QList<qint64>{0, 100, 300} << QList<qint64>{0, 100, 300}
                               << qint64(300);
        QTest::addRow("seek") << "read 300 seek 800 read 100" << QList<qint64>{100, 299, 300, 350}
                              << QList<qint64>{800, 800, 800, 850} << qint64(400);
        QTest::addRow("silence") << "read 300 silent read 200 sound read 100"
                                 << QList<qint64>{250, 300, 450, 500, 550}
                                 << QList<qint64>{300, 300, 300, 300, 350} << qint64(600);
        QTest::addRow("silence after the end") << "end 50 seek 900 read 500" << QList<qint64>{50, 100, 149}
                                               << QList<qint64>{950, 1000, 1000} << qint64(150);
        QTest::addRow("going round") << "loop seek 900 read 300" << QList<qint64>{50, 101, 250}
                                     << QList<qint64>{950, 1, 150} << qint64(300);
        // A stream begun anew at a place, with 100 frames of silence before
        // it: the place is heard all through the silence, then counted on.
        QTest::addRow("a new stream that begins with silence")
            << "read 200 start 600 100 read 300" << QList<qint64>{0, 99, 100, 250}
            << QList<qint64>{600, 600, 600, 750} << qint64(300);
        // A new stream going on from where the old one was heard up to: the
        // frames delivered past it are delivered again after the silence,
        // then the file goes on, nothing sought.
        QTest::addRow("a resume from the frame heard")
            << "read 300 resume 200 50 read 200" << QList<qint64>{0, 49, 50, 150, 199}
            << QList<qint64>{200, 200, 200, 300, 349} << qint64(200);
        QTest::addRow("looping on in the silence after the end")
            << "end 100 seek 900 read 150 loop read 100" << QList<qint64>{100, 149, 150, 200}
            << QList<qint64>{1000, 1000, 0, 50} << qint64(250);
    }

    void streamTellsTheFrameHeard()
    {
        QFETCH(QString, steps);
        QFETCH(QList<qint64>, heard);
        QFETCH(QList<qint64>, frames);
        QFETCH(qint64, streamed);
        const QString path = writeRamp(QStringLiteral("stream.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000, 2, 1000);
        SoundFileReader reader;
        QString error;
        QVERIFY(reader.openFile(path, error));
        reader.startStream();
        const QStringList words = steps.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            const QString &word = words[i];
            if (word == QLatin1String("read")) {
                const qint64 n = words[++i].toLongLong();
                const qint64 from = reader.streamFrames();
                const std::vector<float> got = floats(reader.read(n * 2 * qint64(sizeof(float))));
                // Each frame read is the file's frame that the stream says.
                for (qint64 f = 0; f < qint64(got.size()) / 2; ++f) {
                    const qint64 at = reader.heardFileFrame(from + f);
                    const bool silent = got[size_t(2 * f)] == 0 && at != 0;
                    QVERIFY2(silent || got[size_t(2 * f)] == float(at) / 1000,
                             qPrintable(QStringLiteral("stream frame %1 holds %2, not frame %3")
                                            .arg(from + f)
                                            .arg(got[size_t(2 * f)] * 1000)
                                            .arg(at)));
                }
            } else if (word == QLatin1String("seek")) {
                QVERIFY(reader.seekFrame(words[++i].toLongLong()));
            } else if (word == QLatin1String("resume")) {
                const qint64 heardUpTo = words[++i].toLongLong();
                QVERIFY(reader.resumeStream(heardUpTo, words[++i].toLongLong()));
            } else if (word == QLatin1String("start")) {
                QVERIFY(reader.seekFrame(words[++i].toLongLong()));
                reader.startStream(words[++i].toLongLong());
            } else if (word == QLatin1String("silent") || word == QLatin1String("sound")) {
                reader.setSilent(word == QLatin1String("silent"));
            } else if (word == QLatin1String("loop")) {
                reader.setLooping(true);
            } else if (word == QLatin1String("end")) {
                reader.setEndSilence(words[++i].toLongLong());
            }
        }
        QCOMPARE(reader.streamFrames(), streamed);
        QCOMPARE(heard.size(), frames.size());
        for (int i = 0; i < heard.size(); ++i)
            QCOMPARE(reader.heardFileFrame(heard[i]), frames[i]);
    }

    // Where a looping reader went back to the file's start after a frame of
    // the stream heard, once it has: where the play ends when looping is
    // switched off.
    void returnToTheStartAfterAFrameHeard()
    {
        const QString path = writeRamp(QStringLiteral("round.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000, 2, 1000);
        SoundFileReader reader;
        QString error;
        QVERIFY(reader.openFile(path, error));
        reader.setLooping(true);
        QVERIFY(reader.seekFrame(900));
        reader.startStream();
        reader.read(50 * 2 * qint64(sizeof(float)));
        QCOMPARE(reader.returnAfter(10), -1);
        reader.read(250 * 2 * qint64(sizeof(float)));
        QCOMPARE(reader.returnAfter(10), 100);
        QCOMPARE(reader.returnAfter(150), -1);
        reader.read(1000 * 2 * qint64(sizeof(float)));
        QCOMPARE(reader.returnAfter(150), 1100);
        // A silence asked for since: no pass ends the play.
        reader.setSilent(true);
        QCOMPARE(reader.returnAfter(150), -1);
    }

    // MP3 files (offered by the player's Open dialog) are read through
    // libsndfile's MPEG support, their length to within a frame of the codec.
    void readsMp3()
    {
        const QString path = writeRamp(QStringLiteral("ramp.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2,
                                       44100);
        QVERIFY2(!path.isEmpty(), "libsndfile cannot write MP3 here");
        SoundFileReader reader;
        QString error;
        QVERIFY2(reader.openFile(path, error), qPrintable(error));
        QCOMPARE(reader.format().sampleRate, 44100);
        QCOMPARE(reader.format().channels, 2);
        QVERIFY2(qAbs(reader.format().frames - 44100) <= 2 * 1152, qPrintable(QString::number(reader.format().frames)));
        QVERIFY(reader.readAll().size() >= 44100 * 2 * qint64(sizeof(float)) * 9 / 10);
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
