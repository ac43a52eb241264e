#pragma once
// The null sink's monitor of a test's own sound server, read as it comes,
// each frame given the moment it was heard: for tests and benches that judge
// when the player is heard to do what it does.

#include "soundsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <vector>

namespace SoundSupport {

// The null sink's monitor, read as it comes: the frames recorded and, for
// each block read, when it arrived and how many frames there were by then.
class Listener
{
public:
    // The rate the monitor is read at.
    static constexpr int kRate = 44100;

    explicit Listener(const SoundSupport::Server &server, const QElapsedTimer &clock)
        : m_clock(clock)
    {
        m_process.setProcessEnvironment(server.environment());
        endWithThisProgram(m_process);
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

    // The frames heard since the last clear, and their samples, interleaved
    // stereo.
    qint64 frames() const { return m_data.size() / 8; }
    const float *samples() const { return reinterpret_cast<const float *>(m_data.constData()); }

    // The frame (counted from the last clear) heard at the moment (ns on
    // the clock); past the last one read, the last one read.
    qint64 frameHeardAt(qint64 ns) const
    {
        for (const Arrival &a : m_arrivals) {
            if (a.ns >= ns)
                return a.frames - 1 - (a.ns - ns) * kRate / 1000000000LL;
        }
        return frames() - 1;
    }

    // The place of the sound heard at the moment (ns on the clock), from the
    // counting sound's runs: -1 where silence was heard.
    qint64 placeHeardAt(const std::vector<CountedRun> &runs, qint64 ns) const
    {
        qint64 frame = -1;
        for (const Arrival &a : m_arrivals) {
            if (a.ns >= ns) {
                frame = a.frames - 1 - (a.ns - ns) * kRate / 1000000000LL;
                break;
            }
        }
        if (frame < 0)
            return -1;
        for (const CountedRun &r : runs) {
            if (frame >= r.at && frame < r.at + r.frames)
                return r.first + frame - r.at;
        }
        return -1;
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

} // namespace SoundSupport
