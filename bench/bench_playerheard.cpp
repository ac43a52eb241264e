// What the player is heard to do, and how soon: a sound whose samples tell
// their own place is played through the media device into a private sound
// server's null sink, and the sink's monitor is read as it comes, each frame
// given the moment it was heard. Per round, as the player's commands do:
// the first Play of a file just opened, Play/Restart while playing, Pause,
// Resume, a seek while playing, Pause, Play/Restart while paused. Given over
// the rounds, median [min-max]: the key to the first frame of the new place
// heard, and how many frames of the place were skipped before it; Pause to
// silence; Resume to sound, and where it goes on from the last frame heard
// (frames lost, or heard twice); and the place the slider shows (the
// device's position, read every 20 ms) against the place heard at that
// moment, in the first second after a Play and later on. It reports figures
// and never fails. The load average is printed before and after.
#include "app/player/mediadevice.h"
#include "processrun.h"

#include "soundlistener.h"
#include "soundsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <vector>

using ProcessRun::Spread;
using ProcessRun::spreadOf;
using SoundSupport::CountedRun;
using SoundSupport::Listener;

namespace {

constexpr int kRate = 44100;

// The place the device gave as its position, and when it was read.
struct Shown
{
    qint64 ns;
    qint64 ms;
    qint64 sincePlay;  // ms since the Play that started the sound heard
};

// Turns the event loop for the given time, so the monitor is read as it
// comes; while playing, the device's position is read every 20 ms, as the
// slider does.
void pump(Listener &listener, int ms, const QElapsedTimer &clock, MediaDevice *device = nullptr,
          std::vector<Shown> *shown = nullptr, qint64 playNs = 0)
{
    QElapsedTimer t;
    t.start();
    qint64 nextRead = 0;
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        listener.take();
        if (device && shown && t.elapsed() >= nextRead) {
            nextRead = t.elapsed() + 20;
            const qint64 now = clock.nsecsElapsed();
            shown->push_back({now, device->position(), (now - playNs) / 1000000});
        }
        QThread::usleep(300);
    }
}

enum class Kind { FirstPlay, RestartPlaying, Pause, Resume, SeekPlaying, RestartPaused };

struct Key
{
    Kind kind;
    qint64 ns;      // when the command was given
    qint64 target;  // the place's first frame, for a move
};

struct Figures
{
    std::vector<double> firstPlay, restartPlaying, restartPaused, seekPlaying;  // key to the place heard, ms
    std::vector<double> skippedFirstPlay, skippedRestartPlaying, skippedRestartPaused, skippedSeek;  // frames
    int ownFirstPlay = 0, ownRestartPlaying = 0, ownRestartPaused = 0, ownSeek = 0;
    // The place heard less the place shown, ms: in the first second after a
    // Play, and later.
    std::vector<double> shownEarly, shownLater;
    int shownSilent = 0;  // positions read while nothing of the sound was heard
    int missed = 0;  // moves whose place was never heard
    std::vector<double> pauseSilence;  // ms
    std::vector<double> resumeHeard;   // ms
    std::vector<double> resumeGap;     // frames: lost (+) or heard twice (-)
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void print(const char *label, const std::vector<double> &v)
{
    if (v.empty()) {
        std::printf("  %-62s (not heard)\n", label);
        return;
    }
    const Spread s = spreadOf(v);
    std::printf("  %-62s %7.1f ms [%.1f-%.1f]\n", label, s.median, s.low, s.high);
}

// Frames, with the same in ms.
void printFrames(const char *label, const std::vector<double> &v)
{
    if (v.empty()) {
        std::printf("  %-62s (not heard)\n", label);
        return;
    }
    const Spread s = spreadOf(v);
    std::printf("  %-62s %7.0f frames [%.0f-%.0f] = %.1f ms [%.1f-%.1f]\n", label, s.median, s.low, s.high,
                s.median * 1000 / kRate, s.low * 1000 / kRate, s.high * 1000 / kRate);
}

void measure(const Listener &listener, const std::vector<CountedRun> &runs, const std::vector<Key> &keys, Figures &f)
{
    auto startAt = [&](const CountedRun &r) { return listener.heardAt(r.at); };
    auto endAt = [&](const CountedRun &r) { return listener.heardAt(r.at + r.frames - 1); };
    qint64 lastHeard = -1;  // the frame after the last one heard at a pause
    for (const Key &key : keys) {
        if (key.kind == Kind::Pause) {
            // The run that sounded when the key came.
            const CountedRun *playing = nullptr;
            for (const CountedRun &r : runs) {
                if (startAt(r) <= key.ns)
                    playing = &r;
            }
            if (!playing)
                continue;
            // Signed: the last frame heard may be heard just before the
            // clock was read for the key.
            f.pauseSilence.push_back(ms(endAt(*playing) - key.ns));
            lastHeard = playing->end();
            continue;
        }
        // The first run that started after the key: for a move, the first
        // one at (or just past) its place.
        const CountedRun *next = nullptr;
        for (const CountedRun &r : runs) {
            if (startAt(r) < key.ns)
                continue;
            if (key.kind == Kind::Resume
                || (r.first >= key.target - 2 && r.first <= key.target + kRate / 2)) {
                next = &r;
                break;
            }
        }
        if (!next) {
            ++f.missed;
            continue;
        }
        const double heard = ms(startAt(*next) - key.ns);
        const double skipped = double(next->first - key.target);
        const bool own = qAbs(next->first - key.target) <= 2;
        switch (key.kind) {
        case Kind::Resume:
            f.resumeHeard.push_back(heard);
            if (lastHeard >= 0)
                f.resumeGap.push_back(double(next->first - lastHeard));
            break;
        case Kind::FirstPlay:
            f.firstPlay.push_back(heard);
            f.skippedFirstPlay.push_back(skipped);
            f.ownFirstPlay += own ? 1 : 0;
            break;
        case Kind::RestartPlaying:
            f.restartPlaying.push_back(heard);
            f.skippedRestartPlaying.push_back(skipped);
            f.ownRestartPlaying += own ? 1 : 0;
            break;
        case Kind::RestartPaused:
            f.restartPaused.push_back(heard);
            f.skippedRestartPaused.push_back(skipped);
            f.ownRestartPaused += own ? 1 : 0;
            break;
        case Kind::SeekPlaying:
            f.seekPlaying.push_back(heard);
            f.skippedSeek.push_back(skipped);
            f.ownSeek += own ? 1 : 0;
            break;
        case Kind::Pause:
            break;
        }
    }
}

// The slider's place against the place heard when it was read; a read in
// the first 150 ms after a Play, before anything can be heard, is left out.
void measureShown(const Listener &listener, const std::vector<CountedRun> &runs, const std::vector<Shown> &shown,
                  Figures &f)
{
    for (const Shown &s : shown) {
        if (s.sincePlay < 150)
            continue;
        const qint64 place = listener.placeHeardAt(runs, s.ns);
        if (place < 0) {
            ++f.shownSilent;
            continue;
        }
        const double lag = double(place) * 1000 / kRate - double(s.ms);
        (s.sincePlay < 1000 ? f.shownEarly : f.shownLater).push_back(lag);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counting.wav"));
    if (!SoundSupport::writeCountingSound(path, 20))
        qFatal("cannot write %s", qPrintable(path));
    const int rounds = 7;
    std::printf("a 20 s sound whose samples tell their place, through the media device into a null sink,\n"
                "heard from its monitor; %d rounds\n",
                rounds);
    std::printf("load average before: %s\n", qPrintable(ProcessRun::loadAverage()));

    SoundSupport::Server server;
    const QString why = server.start(dir.path());
    if (!why.isEmpty()) {
        std::printf("no sound server: %s\n", qPrintable(why));
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    Listener listener(server, clock);
    if (!listener.start()) {
        std::printf("parec did not start\n");
        return 0;
    }
    MediaDevice device;
    Figures figures;
    pump(listener, 500, clock);
    for (int round = 0; round < rounds; ++round) {
        listener.clear();
        std::vector<Key> keys;
        auto key = [&](Kind kind, qint64 targetMs) {
            keys.push_back({kind, clock.nsecsElapsed(), targetMs * kRate / 1000});
        };
        std::vector<Shown> shown;
        // The first Play of a file just opened, as opening a sound does.
        key(Kind::FirstPlay, 0);
        qint64 playNs = keys.back().ns;
        if (!device.open(path) || !device.play(true)) {
            std::printf("cannot play: %s\n", qPrintable(device.errorString()));
            return 0;
        }
        pump(listener, 1500 + 37 * round, clock, &device, &shown, playNs);
        // Play/Restart while playing.
        key(Kind::RestartPlaying, 0);
        playNs = keys.back().ns;
        device.seekToStart();
        device.play(true);
        pump(listener, 1200, clock, &device, &shown, playNs);
        key(Kind::Pause, -1);
        device.pause();
        pump(listener, 500, clock);
        key(Kind::Resume, -1);
        device.resume();
        pump(listener, 900, clock, &device, &shown, keys.back().ns);
        // A seek while playing, as a click or a key on the slider does.
        const qint64 place = 8000 + 300 * round;
        key(Kind::SeekPlaying, place);
        device.seek(place);
        device.play(true);
        pump(listener, 1000, clock, &device, &shown, keys.back().ns);
        key(Kind::Pause, -1);
        device.pause();
        pump(listener, 500, clock);
        // Play/Restart while paused.
        key(Kind::RestartPaused, 0);
        device.seekToStart();
        device.play(true);
        pump(listener, 1000, clock, &device, &shown, keys.back().ns);
        device.stop();
        device.close();
        pump(listener, 400, clock);
        const std::vector<CountedRun> runs = listener.runs(dir.filePath(QStringLiteral("round%1.wav").arg(round)));
        measure(listener, runs, keys, figures);
        measureShown(listener, runs, shown, figures);
    }

    std::printf("key to the first frame of the new place heard, median [min-max]:\n");
    print("the first Play of a file just opened", figures.firstPlay);
    print("Play/Restart while playing", figures.restartPlaying);
    print("Play/Restart while paused", figures.restartPaused);
    print("a seek while playing", figures.seekPlaying);
    std::printf("frames of the place skipped before the first frame heard (44100 a second):\n");
    printFrames("the first Play of a file just opened", figures.skippedFirstPlay);
    printFrames("Play/Restart while playing", figures.skippedRestartPlaying);
    printFrames("Play/Restart while paused", figures.skippedRestartPaused);
    printFrames("a seek while playing", figures.skippedSeek);
    std::printf("  %-62s %d/%d, %d/%d, %d/%d, %d/%d\n",
                "first frame heard is the place's own (first, restart playing/paused, seek)", figures.ownFirstPlay,
                int(figures.skippedFirstPlay.size()), figures.ownRestartPlaying, int(figures.skippedRestartPlaying.size()), figures.ownRestartPaused,
                int(figures.skippedRestartPaused.size()), figures.ownSeek, int(figures.skippedSeek.size()));
    if (figures.missed > 0)
        std::printf("  %d moves whose place was never heard\n", figures.missed);
    std::printf("Pause and Resume:\n");
    print("Pause to the last frame heard", figures.pauseSilence);
    print("Resume to sound", figures.resumeHeard);
    printFrames("Resume: from the last frame heard (+ lost, - heard twice)", figures.resumeGap);
    std::printf("the slider's place against the place heard as it was read (+ behind, - ahead):\n");
    print("in the first second after a Play, Resume or seek", figures.shownEarly);
    print("later", figures.shownLater);
    std::printf("  %-62s %d\n", "reads while nothing of the sound was heard (after 150 ms)", figures.shownSilent);
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
