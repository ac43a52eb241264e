#pragma once
// What the tests that play sound share: a csound-rendered tone, a private
// PulseAudio server with a null sink, a recorder on its monitor and the
// measures taken of what was recorded.

#include "sound/soundfilereader.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtMath>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <vector>

namespace SoundSupport {

// Renders a sine of the given frequency and amplitude (full scale 1) with
// csound into a 16-bit stereo wav at 44100 Hz. Empty error on success.
inline QString renderTone(const QString &folder, const QString &wavPath, double seconds, double hz, double amp)
{
    const QString csd = folder + QStringLiteral("/tone.csd");
    QFile f(csd);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + csd;
    f.write(QStringLiteral("<CsoundSynthesizer>\n<CsInstruments>\n"
                           "sr = 44100\nksmps = 32\nnchnls = 2\n0dbfs = 1\n"
                           "instr 1\na1 poscil %1, %2\nouts a1, a1\nendin\n"
                           "</CsInstruments>\n<CsScore>\ni1 0 %3\n</CsScore>\n</CsoundSynthesizer>\n")
                .arg(amp)
                .arg(hz)
                .arg(seconds)
                .toUtf8());
    f.close();
    if (QStandardPaths::findExecutable(QStringLiteral("csound")).isEmpty())
        return QStringLiteral("csound is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("csound"), {QStringLiteral("-d"), QStringLiteral("-W"), QStringLiteral("-s"),
                                       QStringLiteral("-o"), wavPath, csd});
    if (!p.waitForFinished(60000) || p.exitCode() != 0 || !QFile::exists(wavPath))
        return QStringLiteral("csound failed: ") + QString::fromLocal8Bit(p.readAll().right(600));
    return QString();
}

// The process is killed when this program ends, however it ends: a test
// that dies leaves none of its sound programs behind.
inline void endWithThisProgram(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// A PulseAudio server of the test's own, in a private runtime folder, with
// a null sink whose monitor can be recorded. Clients of this process reach
// it through PULSE_SERVER, set by start().
class Server
{
public:
    ~Server() { stop(); }

    // Empty when the server runs; otherwise why it does not (the caller
    // skips with that message). Without keepAwake the null sink is left as
    // the server makes it, asleep while nothing plays, as a desktop's
    // null sink is.
    QString start(const QString &folder, bool keepAwake = true)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return QStringLiteral("pulseaudio is not installed (scripts/install-deps.sh installs it)");
        for (const char *tool : {"parecord", "pactl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (package pulseaudio-utils)").arg(QString::fromLatin1(tool));
        }
        m_runtime = folder + QStringLiteral("/runtime");
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends a moment after its last client: the silent stream
        // below is one for as long as this test program lives, so a test
        // that dies leaves no server behind.
        p.start(QStringLiteral("pulseaudio"),
                {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=3"), QStringLiteral("-n"),
                 QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                 QStringLiteral("--load=module-native-protocol-unix")});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return QStringLiteral("the sound server did not start: ") + QString::fromLocal8Bit(p.readAll());
        QFile pid(m_runtime + QStringLiteral("/pulse/pid"));
        if (pid.open(QIODevice::ReadOnly))
            m_pid = pid.readAll().trimmed().toLongLong();
        qputenv("PULSE_SERVER", serverAddress().toUtf8());
        if (!keepAwake)
            return QString();
        // A null sink that nothing plays to sleeps for up to two seconds at
        // a time, so the first moments of a new stream would stall. A
        // silent stream asking for a short latency keeps it ticking the way
        // a sound card's clock would; it needs one long sleep to take hold.
        m_keepAwake.setProcessEnvironment(environment());
        endWithThisProgram(m_keepAwake);
        m_keepAwake.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--latency-msec=20"),
                                                    QStringLiteral("/dev/zero")});
        if (!m_keepAwake.waitForStarted(5000))
            return QStringLiteral("pacat did not start");
        QThread::msleep(2500);
        return QString();
    }

    void stop()
    {
        stopRecording();
        if (m_keepAwake.state() != QProcess::NotRunning) {
            m_keepAwake.kill();
            m_keepAwake.waitForFinished(2000);
        }
        if (m_pid > 0) {
            ::kill(pid_t(m_pid), SIGTERM);
            for (int i = 0; i < 50 && ::kill(pid_t(m_pid), 0) == 0; ++i)
                QThread::msleep(20);
            m_pid = 0;
        }
    }

    QString serverAddress() const { return QStringLiteral("unix:") + m_runtime + QStringLiteral("/pulse/native"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.remove(QStringLiteral("PULSE_SERVER"));
        return env;
    }

    // The streams that play into the server now, other than the one that
    // keeps the sink awake: what programs play, as the server has it.
    int playingStreams() const
    {
        const auto rows = [this](const QString &what) {
            QProcess p;
            p.setProcessEnvironment(environment());
            p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), what});
            p.waitForFinished(20000);
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QList<QStringList> out;
            for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                out << line.split(QLatin1Char('\t'));
            return out;
        };
        QStringList keepers;
        for (const QStringList &client : rows(QStringLiteral("clients"))) {
            if (client.value(2) == QLatin1String("pacat"))
                keepers << client.value(0);
        }
        int streams = 0;
        for (const QStringList &input : rows(QStringLiteral("sink-inputs")))
            streams += keepers.contains(input.value(2)) ? 0 : 1;
        return streams;
    }

    // The streams that record from the server now.
    int recordingStreams() const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        p.waitForFinished(20000);
        return int(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    // Records the null sink's monitor into wavPath until stopRecording().
    bool startRecording(const QString &wavPath)
    {
        m_recorder.setProcessEnvironment(environment());
        endWithThisProgram(m_recorder);
        m_recorder.setProcessChannelMode(QProcess::MergedChannels);
        m_recorder.start(QStringLiteral("parecord"),
                         {QStringLiteral("--device=nullsink.monitor"), QStringLiteral("--file-format=wav"),
                          QStringLiteral("--format=float32le"), QStringLiteral("--rate=44100"),
                          QStringLiteral("--channels=2"), wavPath});
        if (!m_recorder.waitForStarted(5000))
            return false;
        // Nothing plays before the recorder's stream is there: on a busy
        // machine its connection can take longer than any fixed wait.
        QElapsedTimer waited;
        waited.start();
        while (recordingStreams() == 0 && waited.elapsed() < 15000 && m_recorder.state() == QProcess::Running)
            QThread::msleep(50);
        QThread::msleep(200);
        return m_recorder.state() == QProcess::Running && recordingStreams() > 0;
    }

    void stopRecording()
    {
        if (m_recorder.state() == QProcess::NotRunning)
            return;
        m_recorder.terminate();
        if (!m_recorder.waitForFinished(5000))
            m_recorder.kill();
        m_recorder.waitForFinished(2000);
    }

private:
    QString m_runtime;
    qint64 m_pid = 0;
    QProcess m_recorder;
    QProcess m_keepAwake;
};

// The first channel of a sound file, as floats; empty when it cannot be read.
inline std::vector<float> firstChannel(const QString &path, int *sampleRate = nullptr)
{
    SoundFileReader reader;
    QString error;
    std::vector<float> out;
    if (!reader.openFile(path, error))
        return out;
    const int channels = reader.format().channels;
    if (sampleRate)
        *sampleRate = reader.format().sampleRate;
    const QByteArray all = reader.readAll();
    const qsizetype count = all.size() / qsizetype(sizeof(float));
    std::vector<float> samples(static_cast<size_t>(count));
    memcpy(samples.data(), all.constData(), size_t(count) * sizeof(float));
    for (qsizetype i = 0; i < count; i += channels)
        out.push_back(samples[size_t(i)]);
    return out;
}

// The RMS of each whole 10 ms window of a channel, in order.
inline std::vector<double> windowRms(const std::vector<float> &s, int rate)
{
    const size_t window = size_t(qMax(1, rate / 100));
    std::vector<double> out;
    for (size_t w = 0; w + window <= s.size(); w += window) {
        double sum = 0;
        for (size_t i = w; i < w + window; ++i)
            sum += double(s[i]) * s[i];
        out.push_back(qSqrt(sum / double(window)));
    }
    return out;
}

// Measures of the sounding part of a recording: where windows of 10 ms
// rise above a threshold, the RMS and the frequency (from zero crossings)
// in between, and the quietest 10 ms window inside it.
struct ToneMeasure
{
    double seconds = 0;
    double rms = 0;
    double hz = 0;
    double quietestWindowRms = 0;
};

inline ToneMeasure measureTone(const std::vector<float> &s, int rate, double threshold = 0.05)
{
    ToneMeasure m;
    const size_t window = size_t(rate / 100);
    const std::vector<double> rms = windowRms(s, rate);
    size_t first = s.size(), last = 0;
    for (size_t k = 0; k < rms.size(); ++k) {
        if (rms[k] > threshold) {
            first = qMin(first, k * window);
            last = (k + 1) * window;
        }
    }
    if (first >= last)
        return m;
    m.seconds = double(last - first) / rate;
    double sum = 0;
    int crossings = 0;
    for (size_t i = first; i < last; ++i) {
        sum += double(s[i]) * s[i];
        if (i > first && s[i - 1] < 0 && s[i] >= 0)
            ++crossings;
    }
    m.rms = qSqrt(sum / double(last - first));
    m.hz = crossings / m.seconds;
    m.quietestWindowRms = 1e9;
    // Whole windows inside the tone, leaving the edges aside.
    for (size_t w = first + window; w + 2 * window <= last; w += window)
        m.quietestWindowRms = qMin(m.quietestWindowRms, rms[w / window]);
    return m;
}

// The quiet 10 ms windows (RMS at most threshold) between the first and the
// last window that sounds: the longest run of them and all of them, in
// seconds; 0 when nothing sounds or nothing is quiet in between.
struct QuietMeasure
{
    double longest = 0;
    double total = 0;
};

inline QuietMeasure measureQuiet(const std::vector<float> &s, int rate, double threshold = 0.05)
{
    const size_t window = size_t(rate / 100);
    size_t longest = 0;
    size_t total = 0;
    size_t run = 0;
    bool sounded = false;
    for (const double rms : windowRms(s, rate)) {
        if (rms > threshold) {
            if (sounded) {
                longest = qMax(longest, run);
                total += run;
            }
            sounded = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return {double(longest * window) / rate, double(total * window) / rate};
}

// A sound whose samples tell their own place: 16-bit stereo at 44100 Hz in
// which frame n holds n % 1024 (less 512) on the left and n / 1024 + 1 on
// the right, both in steps of 32, so that a recording of it says which
// frame was heard when. Up to 23 s; false when it cannot be written.
constexpr int kCountStep = 32;
constexpr qint64 kCountBlock = 1024;

inline bool writeCountingSound(const QString &path, double seconds)
{
    const qint64 frames = qint64(seconds * 44100);
    if (frames / kCountBlock + 1 >= 32768 / kCountStep)
        return false;
    QByteArray data;
    data.reserve(int(frames * 4));
    auto put16 = [&data](qint16 v) {
        data.append(char(v & 0xff));
        data.append(char((v >> 8) & 0xff));
    };
    for (qint64 n = 0; n < frames; ++n) {
        put16(qint16((n % kCountBlock - kCountBlock / 2) * kCountStep));
        put16(qint16((n / kCountBlock + 1) * kCountStep));
    }
    QByteArray head;
    auto put32 = [&head](quint32 v) {
        for (int i = 0; i < 4; ++i)
            head.append(char((v >> (8 * i)) & 0xff));
    };
    head.append("RIFF");
    put32(quint32(36 + data.size()));
    head.append("WAVEfmt ");
    put32(16);
    put32(1 | (2 << 16));      // PCM, 2 channels
    put32(44100);
    put32(44100 * 4);
    put32(4 | (16 << 16));     // 4 bytes a frame, 16 bits
    head.append("data");
    put32(quint32(data.size()));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.write(data) == data.size();
}

// For each frame of a recording of the counting sound, the frame of the
// sound it holds; -1 where it is silent or holds no count.
inline std::vector<qint64> countedFrames(const QString &recording)
{
    SoundFileReader reader;
    QString error;
    std::vector<qint64> out;
    if (!reader.openFile(recording, error) || reader.format().channels != 2)
        return out;
    const QByteArray all = reader.readAll();
    const qsizetype count = all.size() / qsizetype(2 * sizeof(float));
    std::vector<float> samples(size_t(count) * 2);
    memcpy(samples.data(), all.constData(), samples.size() * sizeof(float));
    out.reserve(size_t(count));
    auto step = [](float f, qint64 *value) {
        const double v = double(f) * 32768 / kCountStep;
        *value = qRound64(v);
        return qAbs(v - double(*value)) < 0.25;
    };
    for (qsizetype i = 0; i < count; ++i) {
        qint64 low = 0, high = 0;
        const bool counts = step(samples[size_t(2 * i)], &low) && step(samples[size_t(2 * i + 1)], &high)
                            && high >= 1 && low >= -kCountBlock / 2 && low < kCountBlock / 2;
        out.push_back(counts ? (high - 1) * kCountBlock + low + kCountBlock / 2 : -1);
    }
    return out;
}

// A stretch of a recording in which the counting sound's frames follow each
// other: where it starts in the recording, the first frame of the sound it
// holds and how many.
struct CountedRun
{
    qint64 at = 0;
    qint64 first = 0;
    qint64 frames = 0;
    qint64 end() const { return first + frames; }
};

inline std::vector<CountedRun> countedRuns(const std::vector<qint64> &counted)
{
    std::vector<CountedRun> runs;
    for (size_t i = 0; i < counted.size(); ++i) {
        if (counted[i] < 0)
            continue;
        if (!runs.empty() && i > 0 && counted[i - 1] >= 0 && counted[i] == runs.back().end()) {
            ++runs.back().frames;
            continue;
        }
        runs.push_back({qint64(i), counted[i], 1});
    }
    return runs;
}

} // namespace SoundSupport
