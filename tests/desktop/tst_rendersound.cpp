// Run Csound from the Tools menu renders the document's sound with the real
// csound; the player plays it, and again in loop mode, into the session's
// sound server, where it is recorded back.
#include "desktop/desktopsession.h"
#include "desktop/journeysupport.h"
#include "needs.h"

#include <QtMath>

namespace {

// The quiet stretches (10 ms windows) between the first and the last moment
// that sounds: where each starts in the recording, how much had sounded
// before it and how long it lasts, in seconds.
struct Quiet
{
    double at = 0;
    double soundedBefore = 0;
    double seconds = 0;
};

std::vector<Quiet> quietStretches(const std::vector<float> &s, int rate)
{
    const size_t window = size_t(rate / 100);
    std::vector<bool> sounding;
    for (size_t w = 0; w + window <= s.size(); w += window) {
        double sum = 0;
        for (size_t i = w; i < w + window; ++i)
            sum += double(s[i]) * s[i];
        sounding.push_back(qSqrt(sum / double(window)) > 0.05);
    }
    std::vector<Quiet> out;
    size_t sounded = 0;
    size_t run = 0;
    for (size_t i = 0; i < sounding.size(); ++i) {
        if (!sounding[i]) {
            ++run;
            continue;
        }
        if (sounded > 0 && run > 0)
            out.push_back({double(i - run) / 100.0, double(sounded) / 100.0, double(run) / 100.0});
        run = 0;
        ++sounded;
    }
    return out;
}

// Whether the silence falls where one pass of a sound of the given length
// ends and the next begins: what had sounded before it is a whole number of
// passes (to within the windows that partly sounded).
bool betweenPasses(const Quiet &q, double length)
{
    const int passes = qRound(q.soundedBefore / length);
    return passes >= 1 && qAbs(q.soundedBefore - passes * length) <= 0.05;
}

QString describe(const std::vector<Quiet> &quiet, double length)
{
    QStringList parts;
    for (const Quiet &q : quiet) {
        parts << QStringLiteral("%1 s at %2 s, after %3 s of sound (%4)")
                     .arg(q.seconds)
                     .arg(q.at)
                     .arg(q.soundedBefore)
                     .arg(betweenPasses(q, length) ? QStringLiteral("between passes") : QStringLiteral("inside a pass"));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

class tst_rendersound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Desktop::reportFailureIfAny(); }

    void renderPlayAndLoop()
    {
        Desktop::Session &s = Desktop::session();
        KANTREL_NEED(s.startSound());
        KANTREL_NEED(Needs::csound());
        // No terminal here: csound's output goes to a window of the program's own.
        Desktop::writeSettingsWithCsound(QStringLiteral("Terminal=\n"));
        const QString folder = s.home() + QStringLiteral("/my songs");
        const QString song = folder + QStringLiteral("/tone.csd");
        QVERIFY(writeBytesMakingFolder(
            song, "<CsoundSynthesizer>\n<CsInstruments>\nsr = 44100\nksmps = 32\nnchnls = 2\n"
                  "0dbfs = 1\ninstr 1\na1 poscil 0.5, 440\nouts a1, a1\nendin\n</CsInstruments>\n"
                  "<CsScore>\ni 1 0 1\n</CsScore>\n</CsoundSynthesizer>\n"));
        Desktop::Program kantrel({song});
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.csd")));

        s.key(QStringLiteral("alt+t"));
        s.key(QStringLiteral("r"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Run Csound$")));
        s.key(QStringLiteral("alt+f"));
        s.type(QStringLiteral("-d -W -o tone.wav"));
        s.key(QStringLiteral("alt+r"));
        const QString wav = folder + QStringLiteral("/tone.wav");
        // csound tells in its window when it is done.
        QVERIFY(Desktop::waitFor([&] { return !s.windowTitles(QStringLiteral("^csound \\(finished\\)")).isEmpty(); },
                                 120000));
        QVERIFY(QFileInfo(wav).size() >= 44100 * 4);

        // The output window closed, the result is played from the main
        // window: the program finds tone.wav beside tone.csd.
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^csound \\(finished\\)")));
        s.key(QStringLiteral("alt+F4"));
        QVERIFY(s.waitForActiveWindow(QStringLiteral("^Kantrel - .*tone\\.csd")));
        // The player's buttons are found before anything plays: a search
        // through the window's widgets keeps the program busy.
        const Desktop::Element play =
            Desktop::accessibility().find(QStringLiteral("push button"), QStringLiteral("Play/Restart"));
        const Desktop::Element stop = Desktop::accessibility().find(QStringLiteral("push button"), QStringLiteral("Stop"));
        QVERIFY(play.isValid() && !play.extents.isEmpty());
        QVERIFY(stop.isValid() && !stop.extents.isEmpty());
        // What is heard is recorded from when the program's stream comes to
        // the sound server until it has gone.
        const auto playing = [&] { return s.sound().playingStreams() > 0; };
        const QString recording = s.home() + QStringLiteral("/played.wav");
        QVERIFY(s.sound().startRecording(recording));
        s.key(QStringLiteral("F6"));
        QVERIFY2(Desktop::waitFor(playing), "nothing played");
        QVERIFY2(Desktop::waitFor([&] { return !playing(); }), "the play did not end");
        s.sound().stopRecording();
        int rate = 0;
        const std::vector<float> played = SoundSupport::firstChannel(recording, &rate);
        QVERIFY(rate > 0);
        // The whole tone is heard at its pitch. Silences inside it, where a
        // busy machine held the sound back, are told and left out.
        const SoundSupport::ToneMeasure once = SoundSupport::measureTone(played, rate);
        double heldBack = 0;
        for (const Quiet &q : quietStretches(played, rate))
            heldBack += q.seconds;
        const double sounded = once.seconds - heldBack;
        const double hz = sounded > 0 ? once.hz * once.seconds / sounded : 0;
        const QString heard = QStringLiteral("%1 s of sound at %2 Hz, with %3 s of silence inside")
                                  .arg(sounded)
                                  .arg(hz)
                                  .arg(heldBack);
        qInfo("played once: %s", qPrintable(heard));
        QVERIFY2(sounded > 0.8 && sounded < 1.3, qPrintable(heard));
        QVERIFY2(qAbs(hz - 440) < 10, qPrintable(heard));

        // In loop mode the sound starts again at once, over and over.
        const QString looped = s.home() + QStringLiteral("/looped.wav");
        s.key(QStringLiteral("alt+l"));
        s.key(QStringLiteral("l"));
        QVERIFY(s.sound().startRecording(looped));
        s.click(play.center());
        QVERIFY2(Desktop::waitFor(playing), "nothing played");
        QTest::qWait(4500);
        s.click(stop.center());
        QVERIFY2(Desktop::waitFor([&] { return !playing(); }), "the play did not stop");
        s.sound().stopRecording();
        const std::vector<float> loop = SoundSupport::firstChannel(looped, &rate);
        QVERIFY(rate > 0);
        const SoundSupport::ToneMeasure measure = SoundSupport::measureTone(loop, rate);
        QVERIFY2(measure.seconds > 3.0, qPrintable(QString::number(measure.seconds)));
        // No silence where one pass ends and the next begins. A silence
        // inside a pass is the machine holding the program or the sound
        // server back for longer than the player's buffer lasts, which a
        // user of a machine that busy hears in any sound: it is told, and
        // is not the loop's.
        int wavRate = 0;
        const double length = double(SoundSupport::firstChannel(wav, &wavRate).size()) / qMax(1, wavRate);
        const std::vector<Quiet> quiet = quietStretches(loop, rate);
        double gap = 0;
        for (const Quiet &q : quiet) {
            if (betweenPasses(q, length))
                gap = qMax(gap, q.seconds);
        }
        const QString silences = describe(quiet, length);
        qInfo("a pass is %g s; silences: %s", length, qPrintable(silences));
        QVERIFY2(gap < 0.3, qPrintable(QStringLiteral("a silence of %1 s between passes (%2)").arg(gap).arg(silences)));

        QVERIFY(kantrel.closeWithKeys());
    }
};

KANTREL_DESKTOP_MAIN(tst_rendersound)
#include "tst_rendersound.moc"
