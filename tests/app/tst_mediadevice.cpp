#include "app/player/mediadevice.h"
#include "core/sound/soundplayback.h"
#include "midisupport.h"
#include "needs.h"
#include "soundsupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The media device: opening by extension or by type, the state its commands
// leave, and real playing to a private sound server whose null sink is
// recorded, so what was heard can be compared with what was played.
class tst_mediadevice : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_tone;          // 1.5 s of 440 Hz at half of full scale
    QString m_short;         // 0.6 s
    QString m_renderError;
    SoundSupport::Server m_server;
    QString m_serverError;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Empty when the tone was rendered and the sound server runs; else why not.
    QString cannotPlay() const
    {
        if (!m_renderError.isEmpty())
            return QStringLiteral("no rendered tone: ") + m_renderError;
        if (!m_serverError.isEmpty())
            return QStringLiteral("cannot play for real: ") + m_serverError;
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tone = path(QStringLiteral("tone.wav"));
        m_short = path(QStringLiteral("short.wav"));
        m_renderError = SoundSupport::renderTone(m_dir.path(), m_tone, 1.5, 440, 0.5);
        if (m_renderError.isEmpty())
            m_renderError = SoundSupport::renderTone(m_dir.path(), m_short, 0.6, 440, 0.5);
        m_serverError = m_server.start(m_dir.path());
    }

    void cleanupTestCase() { m_server.stop(); }

    void opensByExtensionOrByType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // empty: the rendered tone's bytes
        QTest::addColumn<int>("byExtension");   // MediaDevice::Error
        QTest::addColumn<int>("type");          // the type number opened with
        QTest::addColumn<int>("byType");

        const QByteArray midi = MidiSupport::midiFile(MidiSupport::fewNotes(), 1);
        const QByteArray noNotes("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0", 26);
        const int none = int(MediaDevice::Error::None);
        const int unknown = int(MediaDevice::Error::UnknownType);
        const int cannot = int(MediaDevice::Error::CannotOpen);
        QTest::addRow("a wav file") << "a.wav" << QByteArray() << none << 1 << none;
        QTest::addRow("wav data under an unknown extension") << "a.data" << QByteArray() << unknown << 1 << none;
        QTest::addRow("upper-case extension") << "B.WAV" << QByteArray() << none << 1 << none;
        QTest::addRow("a wav file as a sequencer's") << "a.wav" << QByteArray() << none << 2 << cannot;
        QTest::addRow("a MIDI file") << "m.mid" << midi << none << 2 << none;
        QTest::addRow("a MIDI file under rmi, upper case") << "M.RMI" << midi << none << 2 << none;
        QTest::addRow("MIDI data under an unknown extension") << "m.data" << midi << unknown << 2 << none;
        QTest::addRow("a MIDI file as a sound file") << "m.mid" << midi << none << 1 << cannot;
        QTest::addRow("a MIDI file with no notes") << "m.mid" << noNotes << cannot << 2 << cannot;
        QTest::addRow("text under a sound extension")
            << "t.wav" << QByteArray("not a sound\n") << cannot << 1 << cannot;
        QTest::addRow("text under a MIDI extension") << "t.mid" << QByteArray("not a tune\n") << cannot << 2 << cannot;
        QTest::addRow("a video file") << "v.avi" << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << unknown << 1
                                      << cannot;
    }

    void opensByExtensionOrByType()
    {
        KANTREL_NEED(m_renderError);
        KANTREL_NEED(Needs::installed(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
                                      QStringLiteral("timgm6mb-soundfont")));
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, byExtension);
        QFETCH(int, type);
        QFETCH(int, byType);
        const QString file = path(name);
        QFile::remove(file);
        if (bytes.isEmpty()) {
            QVERIFY(QFile::copy(m_tone, file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }

        MediaDevice device;
        QCOMPARE(device.open(file), byExtension == int(MediaDevice::Error::None));
        QCOMPARE(int(device.error()), byExtension);
        if (byExtension != int(MediaDevice::Error::None)) {
            QVERIFY(!device.errorString().isEmpty());
            QCOMPARE(device.mode(), MediaDevice::Mode::Closed);
        }
        QCOMPARE(MediaDevice::typeCount(), 2);
        QCOMPARE(MediaDevice::typeName(1), QStringLiteral("soundfile"));
        QCOMPARE(MediaDevice::typeName(2), QStringLiteral("sequencer"));
        const bool opened = device.open(file, MediaDevice::typeName(type));
        QCOMPARE(opened, byType == int(MediaDevice::Error::None));
        QCOMPARE(int(device.error()), byType);
        if (opened && type == 1) {
            QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
            QCOMPARE(device.file(), file);
            QCOMPARE(device.sampleRate(), 44100);
            QCOMPARE(device.bitsPerSample(), 16);
            QCOMPARE(device.channels(), 2);
            QCOMPARE(device.length(), 1500);
            QCOMPARE(device.bytesPerSecond(), 176400);
            QVERIFY(device.product().startsWith(QLatin1String("libsndfile")));
        } else if (opened) {
            // A sequencer tells no wave format, and names its synthesizer.
            QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
            QCOMPARE(device.file(), file);
            QCOMPARE(device.sampleRate(), 0);
            QCOMPARE(device.bitsPerSample(), 0);
            QCOMPARE(device.channels(), 0);
            QCOMPARE(device.bytesPerSecond(), 0);
            // The last event, and the tail while the last notes die away.
            QVERIFY2(device.length() > 2800 && device.length() <= 2800 + 1500, qPrintable(QString::number(device.length())));
            QVERIFY2(device.product().startsWith(QLatin1String("FluidSynth ")), qPrintable(device.product()));
        } else {
            QVERIFY(device.errorString().startsWith(QLatin1String("The file cannot be played")));
            QCOMPARE(device.mode(), MediaDevice::Mode::Closed);
            QCOMPARE(device.file(), QString());
        }
    }

    // Every query of a closed device fails and every command is refused.
    void closedDeviceAnswersNothing()
    {
        MediaDevice device;
        QCOMPARE(device.mode(), MediaDevice::Mode::Closed);
        QCOMPARE(device.position(), 0);
        QCOMPARE(device.length(), 0);
        QCOMPARE(device.sampleRate(), 0);
        QCOMPARE(device.file(), QString());
        QCOMPARE(device.product(), QString());
        QVERIFY(!device.play(true));
        QCOMPARE(device.error(), MediaDevice::Error::NotOpen);
        QVERIFY(!device.pause());
        QVERIFY(!device.resume());
        QVERIFY(!device.seek(10));
        QVERIFY(!device.stop());
        if (m_renderError.isEmpty()) {
            QVERIFY(device.open(m_tone));
            device.close();
            QCOMPARE(device.mode(), MediaDevice::Mode::Closed);
            QCOMPARE(device.length(), 0);
        }
    }

    // Seeking without playing moves the position and leaves the device
    // stopped; it is clamped to the sound.
    void seekingWhileStopped_data()
    {
        QTest::addColumn<qint64>("to");
        QTest::addColumn<qint64>("position");
        QTest::addRow("inside") << qint64(700) << qint64(700);
        QTest::addRow("past the end") << qint64(99999) << qint64(1500);
        QTest::addRow("before the start") << qint64(-5) << qint64(0);
    }

    void seekingWhileStopped()
    {
        KANTREL_NEED(m_renderError);
        QFETCH(qint64, to);
        QFETCH(qint64, position);
        MediaDevice device;
        QVERIFY(device.open(m_tone));
        QVERIFY(device.seek(to));
        QCOMPARE(device.position(), position);
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        QVERIFY(device.seekToStart());
        QCOMPARE(device.position(), 0);
    }

    // What the sound server received is the tone that was played: its
    // length, loudness and pitch, without a gap while this thread was busy.
    void playsWhatWasRendered()
    {
        KANTREL_NEED(cannotPlay());
        const QString recording = path(QStringLiteral("recorded.wav"));
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");

        MediaDevice device;
        QSignalSpy finished(&device, &MediaDevice::playFinished);
        QVERIFY(device.open(m_tone));
        QVERIFY2(device.play(true), qPrintable(device.errorString()));
        QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
        QTest::qWait(300);
        // The window's thread is busy: the sound goes on regardless.
        QThread::msleep(500);
        const qint64 during = device.position();
        QVERIFY2(during > 500 && during < 1500, qPrintable(QString::number(during)));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        QCOMPARE(device.position(), 1500);
        QTest::qWait(300);
        m_server.stopRecording();

        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        QVERIFY2(!heard.empty(), "nothing was recorded");
        const SoundSupport::ToneMeasure m = SoundSupport::measureTone(heard, rate);
        const QString got = QStringLiteral("%1 s, rms %2, %3 Hz, quietest %4")
                                .arg(m.seconds).arg(m.rms).arg(m.hz).arg(m.quietestWindowRms);
        QVERIFY2(qAbs(m.seconds - 1.5) < 0.1, qPrintable(got));
        QVERIFY2(qAbs(m.rms - 0.5 / M_SQRT2) < 0.04, qPrintable(got));
        QVERIFY2(qAbs(m.hz - 440) < 5, qPrintable(got));
        QVERIFY2(m.quietestWindowRms > 0.3, qPrintable(got));
    }

    // Pausing, resuming and seeking keep the end notice armed; stopping,
    // closing and opening another file disarm it.
    void endNoticeStaysArmedUntilStopped_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("notices");
        QTest::addRow("plain play") << "" << 1;
        QTest::addRow("pause and resume") << "pause resume" << 1;
        QTest::addRow("seek while playing, play on") << "seek play" << 1;
        QTest::addRow("seek while paused, stay paused, resume")
            << "pause seek play pause resume" << 1;
        QTest::addRow("stop") << "stop" << 0;
        QTest::addRow("stop and play again without notice") << "stop play" << 0;
        QTest::addRow("close") << "close" << 0;
        QTest::addRow("open another file") << "open" << 0;
    }

    void endNoticeStaysArmedUntilStopped()
    {
        KANTREL_NEED(cannotPlay());
        QFETCH(QString, steps);
        QFETCH(int, notices);
        MediaDevice device;
        QSignalSpy finished(&device, &MediaDevice::playFinished);
        QVERIFY(device.open(m_short));
        QVERIFY2(device.play(true), qPrintable(device.errorString()));
        QTest::qWait(150);
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("pause")) {
                QVERIFY(device.pause());
                QCOMPARE(device.mode(), MediaDevice::Mode::Paused);
                const qint64 at = device.position();
                QTest::qWait(200);
                QVERIFY(qAbs(device.position() - at) < 30);
            } else if (step == QLatin1String("resume")) {
                QVERIFY(device.resume());
                QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
            } else if (step == QLatin1String("seek")) {
                QVERIFY(device.seek(300));
                QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
                QCOMPARE(device.position(), 300);
            } else if (step == QLatin1String("play")) {
                QVERIFY(device.play(false));
            } else if (step == QLatin1String("stop")) {
                QVERIFY(device.stop());
            } else if (step == QLatin1String("close")) {
                device.close();
            } else if (step == QLatin1String("open")) {
                QVERIFY(device.open(m_tone));
            }
        }
        // The notice comes as soon as the last frame was heard, however the
        // play got there: at most what was left of the sound (under half a
        // second in every row) and the end's silence and checks after the
        // last step, never after the half-second wait for a stalled output.
        QElapsedTimer sinceLastStep;
        sinceLastStep.start();
        qint64 noticeAfter = -1;
        connect(&device, &MediaDevice::playFinished, this, [&] {
            if (noticeAfter < 0)
                noticeAfter = sinceLastStep.elapsed();
        });
        QTest::qWait(1500);
        QCOMPARE(finished.count(), notices);
        if (notices > 0)
            QVERIFY2(noticeAfter >= 0 && noticeAfter < 1050, qPrintable(QString::number(noticeAfter)));
    }

    // While looping, the sound goes on from its start with no end notice and
    // no break; switched off, the play ends where the pass being heard ends,
    // also when the reader has already gone round to the start.
    void loopingGoesRoundUntilSwitchedOff_data()
    {
        QTest::addColumn<int>("from");  // where in a pass looping is switched off, in ms
        QTest::addColumn<int>("to");
        QTest::addRow("early in a pass") << 50 << 300;
        QTest::addRow("near the end of a pass") << 500 << 570;
    }
    void loopingGoesRoundUntilSwitchedOff()
    {
        KANTREL_NEED(cannotPlay());
        QFETCH(int, from);
        QFETCH(int, to);
        const QString recording = path(QStringLiteral("looping.wav"));
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MediaDevice device;
        QSignalSpy finished(&device, &MediaDevice::playFinished);
        device.setLooping(true);
        QVERIFY(device.open(m_short));
        QVERIFY2(device.play(true), qPrintable(device.errorString()));

        int rounds = 0;
        qint64 last = 0;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                      const qint64 now = device.position();
                                      if (now < last - 300)
                                          ++rounds;
                                      last = now;
                                      return rounds >= 2 && now >= from && now <= to;
                                  }()),
                                 20000);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
        device.setLooping(false);
        // Had the pass ended meanwhile, the next one is the last.
        const int passes = rounds + (device.position() < last ? 2 : 1);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        QCOMPARE(device.position(), 600);
        QTest::qWait(300);
        m_server.stopRecording();

        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        const SoundSupport::ToneMeasure m = SoundSupport::measureTone(heard, rate);
        const SoundSupport::QuietMeasure quiet = SoundSupport::measureQuiet(heard, rate);
        const QString got = QStringLiteral("%1 passes wanted, %2 s from first to last sound, silences of %3 s "
                                           "(the longest %4 s)")
                                .arg(passes)
                                .arg(m.seconds)
                                .arg(quiet.total)
                                .arg(quiet.longest);
        // A busy machine may starve the sound for a moment: what sounded is
        // what counts.
        QVERIFY2(qAbs(m.seconds - quiet.total - 0.6 * passes) < 0.1, qPrintable(got));
        QVERIFY2(quiet.longest < 0.3, qPrintable(got));
    }

    // Playing again from the start after the end (as loop mode does).
    void playsAgainFromTheStart()
    {
        KANTREL_NEED(cannotPlay());
        MediaDevice device;
        QSignalSpy finished(&device, &MediaDevice::playFinished);
        QVERIFY(device.open(m_short));
        QVERIFY(device.play(true));
        QVERIFY(finished.wait(3000));
        QVERIFY(device.seekToStart());
        QVERIFY(device.play(true));
        QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
        QTest::qWait(100);
        QVERIFY(device.position() < 500);
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.count(), 2);
    }

    // The window's thread deletes the playback, as the device's end does,
    // just after the playback let a sink go, while the playing thread is
    // going through what waits for it: the deletion comes in behind the
    // sink's.
    void deletedWhileALetGoSinkIsPending()
    {
        KANTREL_NEED(cannotPlay());
        QString error;
        SoundPlayback *output = SoundPlayback::create(error);
        QVERIFY2(output, qPrintable(error));
        QThread thread;
        output->object()->moveToThread(&thread);
        thread.start();
        const auto ending = qScopeGuard([&thread] {
            thread.quit();
            thread.wait(10000);
        });
        bool played = false;
        QMetaObject::invokeMethod(
            output->object(), [&] { played = output->open(m_short, SoundPlayback::Source::SoundFile, error) && output->play(1, error); },
            Qt::BlockingQueuedConnection);
        QVERIFY2(played, qPrintable(error));

        // Stopped, with a call queued ahead of the sink's deletion that holds
        // the playing thread until the playback's deletion has been sent.
        QSemaphore held, deletionSent, deleted;
        QMetaObject::invokeMethod(
            output->object(),
            [&] {
                QMetaObject::invokeMethod(
                    output->object(),
                    [&] {
                        held.release();
                        deletionSent.acquire();
                    },
                    Qt::QueuedConnection);
                output->stop();
            },
            Qt::BlockingQueuedConnection);
        held.acquire();
        QMetaObject::invokeMethod(output->object(), [output, &deleted] {
            delete output;
            deleted.release();
        });
        deletionSent.release();
        QVERIFY(deleted.tryAcquire(1, 10000));
    }
};

QTEST_MAIN(tst_mediadevice)
#include "tst_mediadevice.moc"
