// Loop mode in the main window, heard on a null sink left as the sound
// server makes it (asleep while nothing plays, as on a desktop): a sound
// played round and round has no break between its passes.
#include "app/commands/commandregistry.h"
#include "app/player/mediadevice.h"
#include "app/player/soundplayer.h"
#include "mainwindowsupport.h"
#include "midisupport.h"
#include "needs.h"
#include "soundsupport.h"
#include "windowsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using MainWindowSupport::triggerMenuItem;

class tst_playerloop : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QString m_second;  // 1 s of 440 Hz at half of full scale
    QString m_renderError;
    SoundSupport::Server m_server;
    QString m_serverError;

    // Plays the file in loop mode from the main window, recorded into
    // recording, until its position went back to the start rounds times;
    // then stops. The play goes on, with no box, all the while.
    void playLooped(const QString &file, const QString &recording, int rounds)
    {
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Player"), QStringLiteral("Loop mode")}));
        MediaDevice *device = w.soundPlayer()->device();
        w.soundPlayer()->openSound(file);
        QCOMPARE(device->mode(), MediaDevice::Mode::Playing);
        QVERIFY(m_boxes.isEmpty());

        int passes = 0;
        qint64 last = 0;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                      const qint64 now = device->position();
                                      if (now < last - 500)
                                          ++passes;
                                      last = now;
                                      return passes >= rounds;
                                  }()),
                                 30000);
        QCOMPARE(device->mode(), MediaDevice::Mode::Playing);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Player"), QStringLiteral("Stop")}));
        QTest::qWait(300);
        m_server.stopRecording();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_second = m_dir.filePath(QStringLiteral("second.wav"));
        m_renderError = SoundSupport::renderTone(m_dir.path(), m_second, 1, 440, 0.5);
        m_serverError = m_server.start(m_dir.path(), false);
    }
    void init() { WindowSupport::resetState(m_dir.path(), m_boxes); }
    void cleanupTestCase() { m_server.stop(); }

    // The passes follow each other at once: what the sound server received
    // over three passes has no silence longer than the player's buffer (with
    // a margin for a busy machine).
    void loopsWithoutABreak()
    {
        KANTREL_NEED(m_renderError);
        KANTREL_NEED(m_serverError);
        const QString recording = m_dir.filePath(QStringLiteral("looped.wav"));
        playLooped(m_second, recording, 3);
        if (QTest::currentTestFailed())
            return;

        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        QVERIFY2(!heard.empty(), "nothing was recorded");
        const SoundSupport::ToneMeasure m = SoundSupport::measureTone(heard, rate);
        const SoundSupport::QuietMeasure quiet = SoundSupport::measureQuiet(heard, rate);
        const QString measured = QStringLiteral("%1 s from first to last sound, rms %2, silences of %3 s "
                                                "(the longest %4 s)")
                                     .arg(m.seconds)
                                     .arg(m.rms)
                                     .arg(quiet.total)
                                     .arg(quiet.longest);
        qInfo("%s", qPrintable(measured));
        // More than two passes: the sound went round at least twice.
        QVERIFY2(m.seconds > 2.1, qPrintable(measured));
        QVERIFY2(quiet.longest < 0.3, qPrintable(measured));
        QVERIFY2(qAbs(m.rms - 0.5 / M_SQRT2) < 0.04, qPrintable(measured));
    }

    // A MIDI file in loop mode goes round the same way: from the end of its
    // last note's sound straight to its start, with no end notice between.
    void loopsAMidiFile()
    {
        KANTREL_NEED(Needs::installed(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
                                      QStringLiteral("timgm6mb-soundfont")));
        KANTREL_NEED(m_serverError);
        const QString tune = m_dir.filePath(QStringLiteral("short.mid"));
        QVERIFY(MidiSupport::write(tune, MidiSupport::midiFile({{0, 400, 72, 110, 0, 0}, {0, 500, 48, 100, 1, 48}}, 1)));
        const QString recording = m_dir.filePath(QStringLiteral("looped-midi.wav"));
        playLooped(tune, recording, 2);
        if (QTest::currentTestFailed())
            return;

        // Between the first and the last sound, no stretch of digital
        // silence (a pass's tail dies away, but is never silent).
        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        QVERIFY2(!heard.empty() && rate > 0, "nothing was recorded");
        const size_t window = size_t(rate / 100);
        size_t first = heard.size(), end = 0, run = 0, longest = 0;
        for (size_t w0 = 0; w0 + window <= heard.size(); w0 += window) {
            float peak = 0;
            for (size_t i = w0; i < w0 + window; ++i)
                peak = qMax(peak, qAbs(heard[i]));
            if (peak > 0.01f) {
                first = qMin(first, w0);
                end = w0 + window;
            }
        }
        for (size_t w0 = first; w0 + window <= end; w0 += window) {
            float peak = 0;
            for (size_t i = w0; i < w0 + window; ++i)
                peak = qMax(peak, qAbs(heard[i]));
            run = peak < 1e-5f ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        const double seconds = double(end - qMin(first, end)) / rate;
        const QString measured = QStringLiteral("%1 s of sound, the longest silence %2 s").arg(seconds).arg(longest / 100.0);
        qInfo("%s", qPrintable(measured));
        // Into the second pass at least (a pass lasts 2 s: the notes, then the tail).
        QVERIFY2(seconds > 2.2, qPrintable(measured));
        QVERIFY2(longest < 30, qPrintable(measured));
    }
};

QTEST_MAIN(tst_playerloop)
#include "tst_playerloop.moc"
