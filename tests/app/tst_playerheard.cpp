// What the player is heard to play, from a recording of a null sink left as
// the sound server makes it (asleep while nothing plays, as on a desktop):
// the sound played is one whose samples tell their own place, so the
// recording shows which part of it was heard when, what was skipped and
// what was heard twice.
#include "app/commands/commandregistry.h"
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "app/player/soundplayer.h"
#include "mainwindowsupport.h"
#include "midisupport.h"
#include "needs.h"
#include "sound/midirenderer.h"
#include "soundlistener.h"
#include "soundsupport.h"
#include "windowsupport.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using MainWindowSupport::triggerMenuItem;
using SoundSupport::CountedRun;

namespace {

constexpr int kRate = 44100;
const QStringList kPlay = {QStringLiteral("Player"), QStringLiteral("Play/Restart")};
const QStringList kPause = {QStringLiteral("Player"), QStringLiteral("Pause/Resume")};
const QStringList kStop = {QStringLiteral("Player"), QStringLiteral("Stop")};

QString seconds(qint64 frames)
{
    return QString::number(double(frames) / kRate, 'f', 3);
}

// The runs of a recording, with where each follows on from the one before:
// the silence between them and the frames skipped (negative: heard twice).
QString describe(const std::vector<CountedRun> &runs)
{
    QStringList parts;
    for (size_t i = 0; i < runs.size(); ++i) {
        QString part = QStringLiteral("%1..%2 s").arg(seconds(runs[i].first), seconds(runs[i].end()));
        if (i > 0) {
            part += QStringLiteral(" (after %1 s of silence, %2 s skipped)")
                        .arg(seconds(runs[i].at - runs[i - 1].at - runs[i - 1].frames),
                             seconds(runs[i].first - runs[i - 1].end()));
        }
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

// Twenty seconds of notes held long: a piano's from the start, a bass's
// from 2 s, and, after the piano's channel changed to a guitar at 5 s, a
// guitar's from 6 s, all sounding until 19 s. No note begins anywhere else,
// so the sound of a place between 6 s and 19 s is the held notes' alone.
QByteArray heldNotes()
{
    using namespace MidiSupport;
    return messagesFile({program(0, 0), program(0, 33, 1), noteOn(0, 60), noteOn(2000, 40, 1), program(5000, 24),
                         noteOn(6000, 67), noteOff(19000, 60), noteOff(19000, 40, 1), noteOff(19000, 67)});
}

// The file rendered offline from a place on, as the player renders it
// after a seek there: the first frames.
std::vector<float> renderedFrom(const QString &path, qint64 place, qint64 frames)
{
    MidiRenderer renderer;
    QString error;
    if (!renderer.open(path, MidiRenderer::defaultSoundFont(), error))
        qFatal("%s", qPrintable(error));
    renderer.seek(place);
    std::vector<float> sound(size_t(frames) * 2, 0.0f);
    qint64 done = 0;
    while (done < frames) {
        const qint64 got = renderer.render(sound.data() + 2 * done, frames - done);
        if (got <= 0)
            break;
        done += got;
    }
    return sound;
}

// When the first frame of a place's sound was heard, in ns on the clock,
// after a key at keyNs that silenced the sound before it: the first frame
// loud enough to be told from silence after that silence is found in the
// place's rendering, within its first 20 ms (its quietest first frames may
// pass for silence), and the 40 ms from there are the rendering's, to
// within the sound server's 16-bit rounding. -1, with why in failure, when
// the place's sound is not heard so within a second.
qint64 placeHeardAt(const SoundSupport::Listener &listener, qint64 keyNs, const std::vector<float> &place,
                    QString &failure)
{
    const float *rec = listener.samples();
    const auto silent = [rec](qint64 frame, float below) {
        return std::fabs(rec[2 * frame]) < below && std::fabs(rec[2 * frame + 1]) < below;
    };
    const qint64 from = std::max<qint64>(0, listener.frameHeardAt(keyNs));
    const qint64 until = std::min(listener.frames(), from + kRate);
    const qint64 window = kRate * 40 / 1000;
    // The sound before the key stops: 5 ms of silence.
    qint64 first = from;
    for (qint64 quiet = 0; first < until && quiet < kRate / 200; ++first)
        quiet = silent(first, 1e-4f) ? quiet + 1 : 0;
    while (first < until && silent(first, 1e-3f))
        ++first;
    if (first >= until || first + window > listener.frames()) {
        failure = QStringLiteral("nothing heard within a second of the key");
        return -1;
    }
    double best = -1;
    qint64 bestAt = 0;
    for (qint64 at = 0; at <= kRate / 50 && 2 * (at + window) <= qint64(place.size()); ++at) {
        double off = 0;
        double energy = 0;
        for (qint64 i = 0; i < 2 * window; ++i) {
            const double want = place[size_t(2 * at + i)];
            off += (rec[2 * first + i] - want) * (rec[2 * first + i] - want);
            energy += want * want;
        }
        const double share = energy > 0 ? off / energy : 1;
        if (best < 0 || share < best) {
            best = share;
            bestAt = at;
        }
    }
    if (best > 2e-2) {
        failure = QStringLiteral("the sound heard %1 s after the key is not the place's (off by %2 of its energy)")
                      .arg(seconds(first - from)).arg(best);
        return -1;
    }
    return listener.heardAt(first - bestAt);
}

} // namespace

class tst_playerheard : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QString m_long;   // 6 s
    QString m_short;  // 1.5 s
    SoundSupport::Server m_server;
    QString m_serverError;
    int m_recordings = 0;

    QString recordingPath() { return m_dir.filePath(QStringLiteral("heard%1.wav").arg(++m_recordings)); }

    MediaDevice *device(MainWindow &w) { return w.soundPlayer()->device(); }

    // The runs of what was recorded, each long enough to be heard (a few
    // frames of a count can be met by chance where the sound starts or stops).
    static std::vector<CountedRun> heardRuns(const QString &recording)
    {
        std::vector<CountedRun> runs;
        for (const CountedRun &run : SoundSupport::countedRuns(SoundSupport::countedFrames(recording))) {
            if (run.frames >= kRate / 100)
                runs.push_back(run);
        }
        return runs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        m_short = m_dir.filePath(QStringLiteral("short.wav"));
        QVERIFY(SoundSupport::writeCountingSound(m_long, 6));
        QVERIFY(SoundSupport::writeCountingSound(m_short, 1.5));
        m_serverError = m_server.start(m_dir.path(), false);
    }
    void init()
    {
        WindowSupport::resetState(m_dir.path(), m_boxes);
        if (!m_serverError.isEmpty())
            KANTREL_NEED(QStringLiteral("cannot play for real: ") + m_serverError);
    }
    void cleanup() { m_server.stopRecording(); }
    void cleanupTestCase() { m_server.stop(); }

    // The last run of a recording that began at or before the frame;
    // runs.size() when there is none.
    static size_t runFrom(const std::vector<CountedRun> &runs, qint64 frame)
    {
        size_t found = runs.size();
        for (size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].first <= frame)
                found = i;
        }
        return found;
    }

    // Every way to move the sound to a place while it plays or is paused:
    // what was heard of the old place stops at once (what the output still
    // held of it is dropped), and the sound from the new place is heard from
    // its very first frame, soon after.
    void newPlaceIsHeardFromItsFirstFrame_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("paused");
        QTest::addRow("Play/Restart while playing") << "restart" << false;
        QTest::addRow("Play/Restart while paused") << "restart" << true;
        QTest::addRow("Home on the slider") << "home" << false;
        QTest::addRow("Right on the slider") << "right" << false;
        QTest::addRow("Right on the slider while paused") << "right" << true;
        QTest::addRow("a click on the slider") << "click" << false;
    }

    void newPlaceIsHeardFromItsFirstFrame()
    {
        QFETCH(QString, how);
        QFETCH(bool, paused);
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 2500, 10000);
        if (paused) {
            QVERIFY(triggerMenuItem(w, kPause));
            QTest::qWait(400);
        }

        QSlider *slider = w.soundPlayer()->bar()->positionSlider();
        const qint64 before = device(w)->position();
        qint64 target = 0;
        if (how == QLatin1String("restart")) {
            QVERIFY(triggerMenuItem(w, kPlay));
        } else if (how == QLatin1String("click")) {
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
            target = slider->value();
            QVERIFY2(target > 3000, qPrintable(QString::number(target)));
        } else {
            slider->setFocus();
            QTest::keyClick(slider, how == QLatin1String("home") ? Qt::Key_Home : Qt::Key_Right);
            target = slider->value();
        }
        if (paused && how != QLatin1String("restart")) {
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Paused);
            // Stepped from the last frame heard, and shown there.
            QVERIFY2(qAbs(target - before - 1000) <= 1, qPrintable(QStringLiteral("%1 to %2").arg(before).arg(target)));
            QVERIFY(qAbs(device(w)->position() - target) <= 1);
            QTest::qWait(300);
            QVERIFY(triggerMenuItem(w, kPause));
        }
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= target + 800, 10000);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("%s from %lld ms to %lld ms: %s", qPrintable(how), before, target, qPrintable(heard));
        const qint64 place = target * kRate / 1000;
        size_t after = 1;
        while (after < runs.size() && runs[after].first != place)
            ++after;
        QVERIFY2(after < runs.size(), qPrintable(QStringLiteral("the frame at %1 ms never heard first: %2").arg(target).arg(heard)));
        QVERIFY2(runs[after].frames > kRate / 2, qPrintable(heard));
        if (!paused) {
            // The old place stopped where it was when the sound moved: the
            // position read just before, to within what the sound server
            // reports of it.
            const CountedRun &was = runs[after - 1];
            const qint64 beforeFrame = before * kRate / 1000;
            QVERIFY2(was.end() >= beforeFrame - kRate / 10 && was.end() <= beforeFrame + kRate / 10,
                     qPrintable(QStringLiteral("the old place heard up to %1 s after %2 ms: %3")
                                    .arg(seconds(was.end())).arg(before).arg(heard)));
            QVERIFY2(runs[after].at - was.at - was.frames < kRate * 3 / 10, qPrintable(heard));
        }
    }

    // A seek far into a MIDI file, into notes that began long before the
    // place and sound on past it, is heard at once, as soon after the key
    // as Play/Restart's start of the file is: the notes sounding at the
    // place, each with the program it began with, from the place's first
    // frame, as the file rendered from that place sounds.
    void midiSeekIsHeardAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("a click on the slider") << "click";
        QTest::addRow("Right on the slider") << "right";
    }

    void midiSeekIsHeardAtOnce()
    {
        KANTREL_NEED(Needs::installed(MidiRenderer::defaultSoundFont(), QStringLiteral("timgm6mb-soundfont")));
        QFETCH(QString, how);
        const QString path = m_dir.filePath(QStringLiteral("held.mid"));
        QVERIFY(MidiSupport::write(path, heldNotes()));
        QElapsedTimer clock;
        clock.start();
        SoundSupport::Listener listener(m_server, clock);
        QVERIFY2(listener.start(), "parec did not start");
        // As in a desktop session, the sound server's output runs.
        QTest::qWait(2500);
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(path);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 6500, 15000);
        listener.clear();
        const qint64 restartNs = clock.nsecsElapsed();
        QVERIFY(triggerMenuItem(w, kPlay));
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 6500, 15000);

        QSlider *slider = w.soundPlayer()->bar()->positionSlider();
        const qint64 seekNs = clock.nsecsElapsed();
        if (how == QLatin1String("click")) {
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        } else {
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
        }
        const qint64 target = slider->value();
        QVERIFY2(target > 7000 && target < 18000, qPrintable(QString::number(target)));
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTest::qWait(1200);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(200);

        QString failure;
        const qint64 restartHeard = placeHeardAt(listener, restartNs, renderedFrom(path, 0, kRate / 10), failure);
        QVERIFY2(restartHeard >= 0, qPrintable(QStringLiteral("Play/Restart: ") + failure));
        const qint64 seekHeard =
            placeHeardAt(listener, seekNs, renderedFrom(path, target * kRate / 1000, kRate / 10), failure);
        QVERIFY2(seekHeard >= 0, qPrintable(QStringLiteral("the seek to %1 ms: %2").arg(target).arg(failure)));
        const double restartMs = double(restartHeard - restartNs) / 1e6;
        const double seekMs = double(seekHeard - seekNs) / 1e6;
        qInfo("Play/Restart heard %.0f ms after the key, the seek to %lld ms %.0f ms after it", restartMs, target,
              seekMs);
        // What a restart takes, with room for a busy machine; a seek that
        // rendered the sound before the place, or waited for the next note
        // to begin, takes far longer.
        QVERIFY2(seekMs < 300, qPrintable(QStringLiteral("heard %1 ms after the key (Play/Restart: %2 ms)")
                                              .arg(seekMs).arg(restartMs)));
    }

    // The slider shows the place being heard, from the first moments of a
    // play on: after a file is opened and played, after Play/Restart and
    // after a step on the slider. Read every 20 ms against the sound heard
    // at that moment; the slider's own timer moves it every 50 ms. And the
    // first play of a file just opened is heard from its first frame.
    void sliderFollowsWhatIsHeard()
    {
        QElapsedTimer clock;
        clock.start();
        SoundSupport::Listener listener(m_server, clock);
        QVERIFY2(listener.start(), "parec did not start");
        // The listener asks for a short latency, which keeps the null sink
        // ticking as a sound card's clock would, once the long sleep it was
        // in has ended.
        QTest::qWait(2500);
        listener.clear();
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        QSlider *slider = w.soundPlayer()->bar()->positionSlider();
        struct Shown
        {
            qint64 ns;
            int ms;
        };
        std::vector<Shown> shown;
        // Reads the slider for a while after a move, leaving out the first
        // 150 ms, before anything can be heard.
        const auto follow = [&](int ms) {
            const qint64 from = clock.nsecsElapsed();
            while ((clock.nsecsElapsed() - from) / 1000000 < ms) {
                QTest::qWait(20);
                if ((clock.nsecsElapsed() - from) / 1000000 >= 150)
                    shown.push_back({clock.nsecsElapsed(), slider->value()});
            }
        };
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        follow(1300);
        QVERIFY(triggerMenuItem(w, kPlay));
        follow(1200);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        follow(1200);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);

        const std::vector<CountedRun> runs = listener.runs(recordingPath());
        const QString heard = describe(runs);
        qInfo("%s", qPrintable(heard));
        QVERIFY2(!runs.empty() && runs.front().first == 0, qPrintable(heard));
        int judged = 0;
        QStringList off;
        for (const Shown &s : shown) {
            const qint64 place = listener.placeHeardAt(runs, s.ns);
            if (place < 0)
                continue;
            ++judged;
            const qint64 lag = place * 1000 / kRate - s.ms;
            if (qAbs(lag) > 120)
                off << QStringLiteral("%1 ms shown, %2 ms heard").arg(s.ms).arg(place * 1000 / kRate);
        }
        QVERIFY2(judged >= int(shown.size()) * 3 / 4, qPrintable(QStringLiteral("%1 of %2 reads while the sound was heard: %3")
                                                                     .arg(judged).arg(shown.size()).arg(heard)));
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; ")) + QStringLiteral(": ") + heard));
    }

    // Pause is silent at once: the sound stops where it was when the key
    // came, and the slider shows the last frame heard.
    void pauseIsSilentAtOnce()
    {
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 1500, 10000);
        const qint64 before = device(w)->position();
        QVERIFY(triggerMenuItem(w, kPause));
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Paused);
        const int shown = w.soundPlayer()->bar()->positionSlider()->value();
        QTest::qWait(600);
        QCOMPARE(device(w)->position(), qint64(shown));
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("paused at %lld ms, shown at %d ms: %s", before, shown, qPrintable(heard));
        const size_t at = runFrom(runs, before * kRate / 1000);
        QVERIFY2(at < runs.size(), qPrintable(heard));
        const qint64 end = runs[at].end();
        QVERIFY2(qAbs(end - before * kRate / 1000) <= kRate / 20,
                 qPrintable(QStringLiteral("heard up to %1 s after a pause at %2 ms: %3").arg(seconds(end)).arg(before).arg(heard)));
        QVERIFY2(qAbs(end - qint64(shown) * kRate / 1000) <= kRate / 20,
                 qPrintable(QStringLiteral("the slider shows %1 ms: %2").arg(shown).arg(heard)));
    }

    // Pausing and resuming, three times over: the sound goes on from the
    // frame where it stopped, nothing skipped and nothing heard twice.
    void pauseAndResumeLoseNothing()
    {
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QList<qint64> stops;  // where each pause stopped the sound, in ms
        for (const qint64 at : {800, 2100, 3300}) {
            QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= at, 10000);
            QVERIFY(triggerMenuItem(w, kPause));
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Paused);
            QTest::qWait(500);
            stops << device(w)->position();
            QVERIFY(triggerMenuItem(w, kPause));
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        }
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 4500, 10000);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("%s", qPrintable(heard));
        // Where each pause stopped the sound, the sound stops and goes on
        // from the next frame, to within what the sound server tells of the
        // frame last heard (a few hundredths of a second). (A machine too
        // busy to feed the sound server for a moment leaves breaks of its
        // own elsewhere, where the server may drop what came late.)
        const qint64 told = kRate * 3 / 100;
        // Heard from its first frame, however long the sound server's
        // output took to reach the new stream (a sleeping null sink has
        // rendered up to seconds ahead): the place shown does not run on
        // before the sound is heard, so the first pause skips nothing.
        QVERIFY2(!runs.empty() && runs.front().first <= told, qPrintable(heard));
        for (const qint64 stop : std::as_const(stops)) {
            const QString at = QStringLiteral("paused at %1 ms: %2").arg(stop).arg(heard);
            size_t i = 1;
            while (i < runs.size() && qAbs(runs[i - 1].end() - stop * kRate / 1000) > told)
                ++i;
            QVERIFY2(i < runs.size(), qPrintable(at));
            QVERIFY2(qAbs(runs[i].first - runs[i - 1].end()) <= told, qPrintable(at));
        }
    }

    // The window closed while its sound plays, is paused or was just
    // restarted, many times over, each window then deleted: the sound stops,
    // the sound server keeps no stream of it, and nothing breaks.
    void closingWhileSoundPlays()
    {
        for (int round = 0; round < 12; ++round) {
            {
                MainWindow w;
                QVERIFY(WindowSupport::showWindow(w));
                w.soundPlayer()->openSound(m_long);
                QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
                QTest::qWait(40 + 53 * round % 500);
                if (round % 3 >= 1)
                    QVERIFY(triggerMenuItem(w, kPlay));
                if (round % 3 == 2) {
                    QVERIFY(triggerMenuItem(w, kPause));
                    if (round % 2 == 0)
                        QVERIFY(triggerMenuItem(w, kPause));
                }
                QTest::qWait(round % 4 * 30);
                w.close();
                QCOMPARE(device(w)->mode(), MediaDevice::Mode::Closed);
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_server.playingStreams(), 0, 5000);
        }
    }

    // A program that is given no time for a while, as on a busy machine, is
    // not heard to stop: the sound server plays on from what the player gave
    // it ahead, a sound file's and a MIDI file's sound alike.
    void busyMachineIsNotHeard_data()
    {
        QTest::addColumn<bool>("midi");
        QTest::newRow("sound file") << false;
        QTest::newRow("MIDI file") << true;
    }
    void busyMachineIsNotHeard()
    {
        QFETCH(bool, midi);
        QString path = m_long;
        if (midi) {
            // An organ's chord, which sounds on undimmed while it is held.
            using namespace MidiSupport;
            path = m_dir.filePath(QStringLiteral("organ.mid"));
            QVERIFY(MidiSupport::write(path, messagesFile({program(0, 19), noteOn(0, 48), noteOn(0, 55), noteOn(0, 60),
                                                           noteOff(6000, 48), noteOff(6000, 55), noteOff(6000, 60)})));
        }
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(path);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 1500, 10000);
        // This program stopped for 0.7 s, every thread of it, and let go
        // however the stopper ends.
        QProcess stopper;
        stopper.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("trap 'kill -CONT $0' EXIT; kill -STOP $0; sleep 0.7"),
                                             QString::number(QCoreApplication::applicationPid())});
        QVERIFY(stopper.waitForFinished(20000));
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 4000, 10000);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        QVERIFY(rate > 0);
        const SoundSupport::QuietMeasure quiet = SoundSupport::measureQuiet(heard, rate, 0.02);
        const SoundSupport::ToneMeasure tone = SoundSupport::measureTone(heard, rate, 0.02);
        qInfo("%.2f s heard; quiet in between: %.2f s in all, %.2f s at most", tone.seconds, quiet.total, quiet.longest);
        // Heard on both sides of the stop, all of what was shown heard.
        QVERIFY2(tone.seconds >= 3.5, qPrintable(QString::number(tone.seconds)));
        QVERIFY2(quiet.total == 0, qPrintable(QStringLiteral("silent for %1 s in all, %2 s at most")
                                                  .arg(quiet.total).arg(quiet.longest)));
    }

    // With loop mode off a play ends after the sound's last frame was heard,
    // play after play.
    void playEndsAfterTheLastFrame()
    {
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        const int plays = 4;
        for (int play = 0; play < plays; ++play) {
            w.soundPlayer()->openSound(m_short);
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
            QTRY_COMPARE_WITH_TIMEOUT(device(w)->mode(), MediaDevice::Mode::Closed, 10000);
            QVERIFY(!w.soundPlayer()->controlsEnabled());
        }
        QTest::qWait(300);
        m_server.stopRecording();

        const qint64 frames = qint64(1.5 * kRate);
        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("%s", qPrintable(heard));
        int ends = 0;
        for (const CountedRun &run : runs)
            ends += run.end() == frames ? 1 : 0;
        QVERIFY2(ends == plays, qPrintable(heard));
    }
};

QTEST_MAIN(tst_playerheard)
#include "tst_playerheard.moc"
