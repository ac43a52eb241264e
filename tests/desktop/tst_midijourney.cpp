// A MIDI file beside the user's pieces, opened through Player > Open
// soundfile... and played into the session's sound server, where it is
// recorded: the whole tune, a pause and a resume in it, a click on the
// position slider, and the status line naming the synthesizer.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "midisupport.h"
#include "needs.h"

#include <QRegularExpression>
#include <QtMath>

namespace {

// The sounding stretch of a recording: from the first to the last 10 ms
// window that sounds, and the windows of digital silence inside it (what a
// pause or a hold-up of the sound leaves; a tune's own quiet moments still
// hold the notes' dying sound).
struct Heard
{
    double seconds = 0;
    double rms = 0;
    double silentInside = 0;
    double longestSilence = 0;
};

Heard measure(const std::vector<float> &s, int rate)
{
    const size_t window = size_t(qMax(1, rate / 100));
    std::vector<double> levels;
    std::vector<bool> silent;
    for (size_t w = 0; w + window <= s.size(); w += window) {
        double sum = 0;
        float peak = 0;
        for (size_t i = w; i < w + window; ++i) {
            sum += double(s[i]) * s[i];
            peak = qMax(peak, qAbs(s[i]));
        }
        levels.push_back(qSqrt(sum / double(window)));
        silent.push_back(peak < 1e-5f);
    }
    Heard h;
    size_t first = levels.size(), last = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] > 0.002) {
            first = qMin(first, i);
            last = i + 1;
        }
    }
    if (first >= last)
        return h;
    h.seconds = double(last - first) / 100;
    double sum = 0;
    size_t run = 0;
    for (size_t i = first; i < last; ++i) {
        sum += levels[i] * levels[i];
        if (silent[i]) {
            ++run;
            h.silentInside += 0.01;
            h.longestSilence = qMax(h.longestSilence, double(run) / 100);
        } else {
            run = 0;
        }
    }
    h.rms = qSqrt(sum / double(last - first));
    return h;
}

QString describe(const Heard &h)
{
    return QStringLiteral("%1 s of sound (rms %2), %3 s of silence inside, the longest %4 s")
        .arg(h.seconds)
        .arg(h.rms)
        .arg(h.silentInside)
        .arg(h.longestSilence);
}

} // namespace

class tst_midijourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void openPlayPauseAndSeekAMidiFile()
    {
        Desktop::Session &s = Desktop::session();
        KANTREL_NEED(s.startSound());
        KANTREL_NEED(Needs::installed(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
                                      QStringLiteral("timgm6mb-soundfont")));
        Desktop::writeSettings(QStringLiteral("[Options]\nUsed=5\n"));
        // A few notes of a piano over a held chord of strings: about three
        // seconds, and the strings' last note dying away after.
        const QString tune = s.home() + QStringLiteral("/my songs/tune.mid");
        QVERIFY(writeBytesMakingFolder(tune, MidiSupport::midiFile(MidiSupport::fewNotes(), 1)));
        Desktop::Program kantrel;
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel")));
        const Desktop::Element pause =
            Desktop::accessibility().find(QStringLiteral("push button"), QStringLiteral("Pause/Resume"));
        const Desktop::Element slider = Desktop::accessibility().find(
            [](const Desktop::Element &e) { return e.role == QLatin1String("slider"); });
        QVERIFY(pause.isValid() && !pause.extents.isEmpty());
        QVERIFY(slider.isValid() && !slider.extents.isEmpty());
        const auto playing = [&] { return s.sound().playingStreams() > 0; };
        // Player > Open soundfile..., the tune's path, Enter.
        const auto openTune = [&] {
            s.key(QStringLiteral("alt+l"));
            s.key(QStringLiteral("o"));
            if (!s.waitForActiveWindow(QStringLiteral("^(?!Kantrel)")))
                return false;
            s.type(tune);
            s.key(QStringLiteral("Return"));
            return s.waitForActiveWindow(QStringLiteral("^Kantrel")) && Desktop::waitFor(playing);
        };

        const QString whole = s.home() + QStringLiteral("/whole.wav");
        QVERIFY(s.sound().startRecording(whole));
        QVERIFY2(openTune(), "nothing played");
        // The status line: the file, the synthesizer, the duration, the size.
        const Desktop::Element status = Desktop::accessibility().find([&](const Desktop::Element &e) {
            return e.role == QLatin1String("label") && e.name.startsWith(tune);
        });
        QVERIFY2(status.isValid(), "no status line names the tune");
        QVERIFY2(QRegularExpression(QStringLiteral("^.* - FluidSynth \\d+\\.\\d+\\.\\d+ - duration: 0:04 - size: \\d+ bytes$"))
                     .match(status.name)
                     .hasMatch(),
                 qPrintable(status.name));
        QVERIFY2(Desktop::waitFor([&] { return !playing(); }), "the play did not end");
        s.sound().stopRecording();
        int rate = 0;
        const std::vector<float> wholeSamples = SoundSupport::firstChannel(whole, &rate);
        QVERIFY2(rate > 0, "the recording cannot be read");
        const Heard once = measure(wholeSamples, rate);
        qInfo("played: %s", qPrintable(describe(once)));
        // The notes last 2.8 s; the last one dies away in the tail after.
        QVERIFY2(once.seconds > 2.9 && once.seconds < 4.5, qPrintable(describe(once)));
        QVERIFY2(once.rms > 0.01, qPrintable(describe(once)));
        QVERIFY2(once.longestSilence < 0.05, qPrintable(describe(once)));

        // Again, with a pause of a second in it: the silence of the pause,
        // and all of the tune around it.
        const QString paused = s.home() + QStringLiteral("/paused.wav");
        QVERIFY(s.sound().startRecording(paused));
        QVERIFY2(openTune(), "nothing played");
        QTest::qWait(1200);
        s.click(pause.center());
        QTest::qWait(1500);
        s.click(pause.center());
        QVERIFY2(Desktop::waitFor([&] { return !playing(); }), "the play did not end");
        s.sound().stopRecording();
        rate = 0;
        const std::vector<float> pausedSamples = SoundSupport::firstChannel(paused, &rate);
        QVERIFY2(rate > 0, "the recording cannot be read");
        const Heard withPause = measure(pausedSamples, rate);
        qInfo("paused: %s", qPrintable(describe(withPause)));
        QVERIFY2(withPause.longestSilence > 0.8, qPrintable(describe(withPause)));
        QVERIFY2(qAbs(withPause.seconds - withPause.silentInside - once.seconds) < 0.15,
                 qPrintable(QStringLiteral("%1, where the whole tune is %2 s").arg(describe(withPause)).arg(once.seconds)));

        // Again, with a click three quarters along the slider half a second
        // in: the sound goes on from there without a gap, and so ends sooner.
        const QString sought = s.home() + QStringLiteral("/sought.wav");
        QVERIFY(s.sound().startRecording(sought));
        QVERIFY2(openTune(), "nothing played");
        QTest::qWait(500);
        s.click(QPoint(slider.extents.left() + slider.extents.width() * 3 / 4, slider.extents.center().y()));
        QVERIFY2(Desktop::waitFor([&] { return !playing(); }), "the play did not end");
        s.sound().stopRecording();
        rate = 0;
        const std::vector<float> soughtSamples = SoundSupport::firstChannel(sought, &rate);
        QVERIFY2(rate > 0, "the recording cannot be read");
        const Heard withSeek = measure(soughtSamples, rate);
        qInfo("sought: %s", qPrintable(describe(withSeek)));
        QVERIFY2(withSeek.longestSilence < 0.05, qPrintable(describe(withSeek)));
        QVERIFY2(withSeek.seconds < once.seconds - 1.0, qPrintable(describe(withSeek)));

        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_midijourney)
#include "tst_midijourney.moc"
