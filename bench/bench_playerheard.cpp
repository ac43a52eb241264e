// What the player is heard to do, and how soon: a sound whose samples tell
// their own place is played by the player (its bar, its slider and the
// commands the Player menu gives) into a private sound server's null sink,
// and the sink's monitor is read as it comes, each frame given the moment it
// was heard. Per round: the first Play of a file just opened, Play/Restart
// while playing, Pause, Resume, Right on the slider, a click on the slider,
// Pause, Play/Restart while paused. Given over the rounds, median
// [min-max]: the key to the first frame of the new place heard, and how many
// frames of the place were skipped before it; Pause to silence; Resume to
// sound, and where it goes on from the last frame heard (frames lost, or
// heard twice); and the place the slider shows, read every 20 ms, against
// the place heard at that moment, in the first second after a move and
// later on. It reports figures and never fails. The load average is printed
// before and after.
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "app/player/soundplayer.h"
#include "processrun.h"

#include "soundlistener.h"
#include "soundsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <vector>

using ProcessRun::Spread;
using ProcessRun::spreadOf;
using SoundSupport::CountedRun;
using SoundSupport::Listener;

namespace {

constexpr int kRate = 44100;

// The place the slider showed, and when it was read.
struct Shown
{
    qint64 ns;
    qint64 ms;
    qint64 sinceMove;  // ms since the move that started the sound heard
};

// Turns the event loop for the given time, so the monitor is read as it
// comes; with a slider, its place is read every 20 ms.
void pump(Listener &listener, int ms, const QElapsedTimer &clock, const QSlider *slider = nullptr,
          std::vector<Shown> *shown = nullptr, qint64 moveNs = 0)
{
    QElapsedTimer t;
    t.start();
    qint64 nextRead = 0;
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        listener.take();
        if (slider && shown && t.elapsed() >= nextRead) {
            nextRead = t.elapsed() + 20;
            const qint64 now = clock.nsecsElapsed();
            shown->push_back({now, slider->value(), (now - moveNs) / 1000000});
        }
        QThread::usleep(300);
    }
}

enum class Kind { FirstPlay, RestartPlaying, RestartPaused, KeySeek, ClickSeek, Pause, Resume };

const std::vector<std::pair<Kind, const char *>> kMoves = {
    {Kind::FirstPlay, "the first Play of a file just opened"},
    {Kind::RestartPlaying, "Play/Restart while playing"},
    {Kind::RestartPaused, "Play/Restart while paused"},
    {Kind::KeySeek, "Right on the slider while playing"},
    {Kind::ClickSeek, "a click on the slider while playing"},
};

struct Key
{
    Kind kind;
    qint64 ns;      // when the command was given
    qint64 target;  // the place's first frame, for a move
};

struct Move
{
    std::vector<double> heard;    // key to the place heard, ms
    std::vector<double> skipped;  // frames
    int own = 0;                  // first frame heard is the place's own
    int missed = 0;               // the place never heard
};

struct Figures
{
    std::map<Kind, Move> moves;
    std::vector<double> pauseSilence;  // ms
    std::vector<double> resumeHeard;   // ms
    std::vector<double> resumeGap;     // frames: lost (+) or heard twice (-)
    // The place heard less the place shown, ms: in the first second after a
    // move, and later.
    std::vector<double> shownEarly, shownLater;
    int shownSilent = 0;  // reads while nothing of the sound was heard
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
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
            if (key.kind == Kind::Resume || (r.first >= key.target - 2 && r.first <= key.target + kRate / 2)) {
                next = &r;
                break;
            }
        }
        if (key.kind == Kind::Resume) {
            if (!next)
                continue;
            f.resumeHeard.push_back(ms(startAt(*next) - key.ns));
            if (lastHeard >= 0)
                f.resumeGap.push_back(double(next->first - lastHeard));
            continue;
        }
        Move &move = f.moves[key.kind];
        if (!next) {
            ++move.missed;
            continue;
        }
        move.heard.push_back(ms(startAt(*next) - key.ns));
        move.skipped.push_back(double(next->first - key.target));
        move.own += qAbs(next->first - key.target) <= 2 ? 1 : 0;
    }
}

// The slider's place against the place heard when it was read; a read in
// the first 150 ms after a move, before anything can be heard, is left out.
void measureShown(const Listener &listener, const std::vector<CountedRun> &runs, const std::vector<Shown> &shown,
                  Figures &f)
{
    for (const Shown &s : shown) {
        if (s.sinceMove < 150)
            continue;
        const qint64 place = listener.placeHeardAt(runs, s.ns);
        if (place < 0) {
            ++f.shownSilent;
            continue;
        }
        const double lag = double(place) * 1000 / kRate - double(s.ms);
        (s.sinceMove < 1000 ? f.shownEarly : f.shownLater).push_back(lag);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counting.wav"));
    if (!SoundSupport::writeCountingSound(path, 20))
        qFatal("cannot write %s", qPrintable(path));
    const int rounds = 7;
    std::printf("a 20 s sound whose samples tell their place, played by the player into a null sink,\n"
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
    // The player's bar in a window of its own, and the player behind it.
    QWidget window;
    auto *bar = new PlayerBar(&window);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.resize(600, bar->sizeHint().height());
    window.show();
    SoundPlayer::Host host;
    host.window = &window;
    host.setStatus = [](const QString &) {};
    SoundPlayer player(bar, host);
    QSlider *slider = bar->positionSlider();
    Figures figures;
    pump(listener, 500, clock);
    for (int round = 0; round < rounds; ++round) {
        listener.clear();
        std::vector<Key> keys;
        auto key = [&](Kind kind, qint64 targetMs) {
            keys.push_back({kind, clock.nsecsElapsed(), targetMs * kRate / 1000});
            return keys.back().ns;
        };
        std::vector<Shown> shown;
        qint64 moveNs = key(Kind::FirstPlay, 0);
        player.openSound(path);
        if (player.device()->mode() != MediaDevice::Mode::Playing) {
            std::printf("cannot play: %s\n", qPrintable(player.device()->errorString()));
            return 0;
        }
        pump(listener, 1500 + 37 * round, clock, slider, &shown, moveNs);
        moveNs = key(Kind::RestartPlaying, 0);
        player.playOrRestart();
        pump(listener, 1200, clock, slider, &shown, moveNs);
        key(Kind::Pause, -1);
        player.togglePause();
        pump(listener, 500, clock);
        moveNs = key(Kind::Resume, -1);
        player.togglePause();
        pump(listener, 900, clock, slider, &shown, moveNs);
        // Right on the slider: a step of a second from the place shown. The
        // place is what the slider shows once the key is down.
        slider->setFocus();
        moveNs = clock.nsecsElapsed();
        QTest::keyPress(slider, Qt::Key_Right);
        const qint64 stepped = slider->value();
        QTest::keyRelease(slider, Qt::Key_Right);
        keys.push_back({Kind::KeySeek, moveNs, stepped * kRate / 1000});
        pump(listener, 1000, clock, slider, &shown, moveNs);
        // A click on the slider's groove, each round at another place.
        const QPoint at(slider->width() * (12 + round) / 20, slider->height() / 2);
        moveNs = clock.nsecsElapsed();
        QTest::mouseClick(slider, Qt::LeftButton, {}, at);
        keys.push_back({Kind::ClickSeek, moveNs, qint64(slider->value()) * kRate / 1000});
        pump(listener, 1000, clock, slider, &shown, moveNs);
        key(Kind::Pause, -1);
        player.togglePause();
        pump(listener, 500, clock);
        moveNs = key(Kind::RestartPaused, 0);
        player.playOrRestart();
        pump(listener, 1000, clock, slider, &shown, moveNs);
        player.stopSound();
        pump(listener, 400, clock);
        const std::vector<CountedRun> runs = listener.runs(dir.filePath(QStringLiteral("round%1.wav").arg(round)));
        measure(listener, runs, keys, figures);
        measureShown(listener, runs, shown, figures);
    }

    std::printf("key to the first frame of the new place heard, median [min-max]:\n");
    for (const auto &[kind, label] : kMoves)
        ProcessRun::printMs(label, figures.moves[kind].heard);
    std::printf("frames of the place skipped before the first frame heard (44100 a second):\n");
    for (const auto &[kind, label] : kMoves)
        ProcessRun::printFrames(label, figures.moves[kind].skipped, kRate);
    std::printf("first frame heard is the place's own, of the rounds:\n");
    for (const auto &[kind, label] : kMoves) {
        const Move &move = figures.moves[kind];
        std::printf("  %-62s %d/%d", label, move.own, int(move.skipped.size()) + move.missed);
        if (move.missed > 0)
            std::printf(" (%d never heard)", move.missed);
        std::printf("\n");
    }
    std::printf("Pause and Resume:\n");
    ProcessRun::printMs("Pause to the last frame heard", figures.pauseSilence);
    ProcessRun::printMs("Resume to sound", figures.resumeHeard);
    ProcessRun::printFrames("Resume: from the last frame heard (+ lost, - heard twice)", figures.resumeGap, kRate);
    std::printf("the slider's place against the place heard as it was read (+ behind, - ahead):\n");
    ProcessRun::printMs("in the first second after a move", figures.shownEarly);
    ProcessRun::printMs("later", figures.shownLater);
    std::printf("  %-62s %d\n", "reads while nothing of the sound was heard (after 150 ms)", figures.shownSilent);
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
