// What the player is heard to do, and how soon: a sound whose samples tell
// their own place is played through the media device into a private sound
// server's null sink, and the sink's monitor is read as it comes, each frame
// given the moment it was heard. Per round, as the player's commands do:
// Play/Restart while playing, Pause, Resume, a seek while playing, Pause,
// Play/Restart while paused. Given over the rounds, median [min-max]: the
// key to the first frame of the new place heard, and how many frames of the
// place were skipped before it; Pause to silence; Resume to sound, and where
// it goes on from the last frame heard (frames lost, or heard twice). It
// reports figures and never fails. The load average is printed before and
// after.
#include "app/player/mediadevice.h"
#include "processrun.h"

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

namespace {

constexpr int kRate = 44100;

// The null sink's monitor, read as it comes: the frames recorded and, for
// each block read, when it arrived and how many frames there were by then.
class Listener
{
public:
    explicit Listener(const SoundSupport::Server &server, const QElapsedTimer &clock)
        : m_clock(clock)
    {
        m_process.setProcessEnvironment(server.environment());
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { take(); });
    }
    ~Listener()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

    bool start()
    {
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=nullsink.monitor"), QStringLiteral("--format=float32le"),
                         QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                         QStringLiteral("--latency-msec=5")});
        return m_process.waitForStarted(5000);
    }

    // Forgets what was heard so far: a round starts.
    void clear()
    {
        take();
        m_data.clear();
        m_arrivals.clear();
    }

    void take()
    {
        const QByteArray more = m_process.readAllStandardOutput();
        if (more.isEmpty())
            return;
        m_data += more;
        m_arrivals.push_back({m_clock.nsecsElapsed(), m_data.size() / 8});
    }

    // When the frame (counted from the last clear) was heard, in ns on the
    // clock: the last frame of a block is taken as heard when it arrived.
    qint64 heardAt(qint64 frame) const
    {
        for (const Arrival &a : m_arrivals) {
            if (a.frames > frame)
                return a.ns - (a.frames - 1 - frame) * 1000000000LL / kRate;
        }
        return m_arrivals.empty() ? 0 : m_arrivals.back().ns;
    }

    // What was heard since the last clear, as runs of the counting sound
    // long enough to be heard (a few frames of a count can be met by chance
    // where the sound starts or stops).
    std::vector<CountedRun> runs(const QString &wavPath) const
    {
        if (!writeFloatWav(wavPath))
            qFatal("cannot write %s", qPrintable(wavPath));
        std::vector<CountedRun> out;
        for (const CountedRun &run : SoundSupport::countedRuns(SoundSupport::countedFrames(wavPath))) {
            if (run.frames >= kRate / 100)
                out.push_back(run);
        }
        return out;
    }

private:
    struct Arrival
    {
        qint64 ns;
        qint64 frames;
    };

    bool writeFloatWav(const QString &path) const
    {
        const qsizetype bytes = m_data.size() / 8 * 8;
        QByteArray head;
        auto put32 = [&head](quint32 v) {
            for (int i = 0; i < 4; ++i)
                head.append(char((v >> (8 * i)) & 0xff));
        };
        head.append("RIFF");
        put32(quint32(36 + bytes));
        head.append("WAVEfmt ");
        put32(16);
        put32(3 | (2 << 16));  // IEEE float, 2 channels
        put32(kRate);
        put32(kRate * 8);
        put32(8 | (32 << 16));  // 8 bytes a frame, 32 bits
        head.append("data");
        put32(quint32(bytes));
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(head) == head.size()
               && f.write(m_data.constData(), bytes) == bytes;
    }

    const QElapsedTimer &m_clock;
    QProcess m_process;
    QByteArray m_data;
    std::vector<Arrival> m_arrivals;
};

// Turns the event loop for the given time, so the monitor is read as it comes.
void pump(Listener &listener, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        listener.take();
        QThread::usleep(300);
    }
}

enum class Kind { RestartPlaying, Pause, Resume, SeekPlaying, RestartPaused };

struct Key
{
    Kind kind;
    qint64 ns;      // when the command was given
    qint64 target;  // the place's first frame, for a move
};

struct Figures
{
    std::vector<double> restartPlaying, restartPaused, seekPlaying;  // key to the place heard, ms
    std::vector<double> skippedRestartPlaying, skippedRestartPaused, skippedSeek;  // frames
    int ownRestartPlaying = 0, ownRestartPaused = 0, ownSeek = 0;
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
    pump(listener, 500);
    for (int round = 0; round < rounds; ++round) {
        listener.clear();
        std::vector<Key> keys;
        auto key = [&](Kind kind, qint64 targetMs) {
            keys.push_back({kind, clock.nsecsElapsed(), targetMs * kRate / 1000});
        };
        if (!device.open(path) || !device.play(true)) {
            std::printf("cannot play: %s\n", qPrintable(device.errorString()));
            return 0;
        }
        pump(listener, 1500 + 37 * round);
        // Play/Restart while playing.
        key(Kind::RestartPlaying, 0);
        device.seekToStart();
        device.play(true);
        pump(listener, 1200);
        key(Kind::Pause, -1);
        device.pause();
        pump(listener, 500);
        key(Kind::Resume, -1);
        device.resume();
        pump(listener, 900);
        // A seek while playing, as a click or a key on the slider does.
        const qint64 place = 8000 + 300 * round;
        key(Kind::SeekPlaying, place);
        device.seek(place);
        device.play(true);
        pump(listener, 1000);
        key(Kind::Pause, -1);
        device.pause();
        pump(listener, 500);
        // Play/Restart while paused.
        key(Kind::RestartPaused, 0);
        device.seekToStart();
        device.play(true);
        pump(listener, 1000);
        device.stop();
        device.close();
        pump(listener, 400);
        const std::vector<CountedRun> runs = listener.runs(dir.filePath(QStringLiteral("round%1.wav").arg(round)));
        measure(listener, runs, keys, figures);
    }

    std::printf("key to the first frame of the new place heard, median [min-max]:\n");
    print("Play/Restart while playing", figures.restartPlaying);
    print("Play/Restart while paused", figures.restartPaused);
    print("a seek while playing", figures.seekPlaying);
    std::printf("frames of the place skipped before the first frame heard (44100 a second):\n");
    printFrames("Play/Restart while playing", figures.skippedRestartPlaying);
    printFrames("Play/Restart while paused", figures.skippedRestartPaused);
    printFrames("a seek while playing", figures.skippedSeek);
    std::printf("  %-62s %d/%d, %d/%d, %d/%d\n", "first frame heard is the place's own (restart playing/paused, seek)",
                figures.ownRestartPlaying, int(figures.skippedRestartPlaying.size()), figures.ownRestartPaused,
                int(figures.skippedRestartPaused.size()), figures.ownSeek, int(figures.skippedSeek.size()));
    if (figures.missed > 0)
        std::printf("  %d moves whose place was never heard\n", figures.missed);
    std::printf("Pause and Resume:\n");
    print("Pause to the last frame heard", figures.pauseSilence);
    print("Resume to sound", figures.resumeHeard);
    printFrames("Resume: from the last frame heard (+ lost, - heard twice)", figures.resumeGap);
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
