// Whether the player's sound breaks up while the machine is busy. A private
// sound server has two null sinks: the player (the media device, as the
// Player menu drives it) plays into one, and paplay plays the same WAV into
// the other at the same time, while busy processes (two for each core, or as
// many as the first argument asks), a disk writer and, for the superuser,
// the page cache emptied three times a second load the machine for a fixed
// time. Each sink's monitor is recorded and the gaps heard in it are
// counted: between the first and the
// last frame heard, a stretch of silence of 5 ms or more, or frames of the
// sound skipped. The WAV's samples tell their own place, so a gap is seen to
// the frame; a MIDI file of held organ notes is played too (paplay playing
// the WAV beside it), its gaps being 10 ms windows far quieter than the
// notes. The load average is printed before, while loaded and after. It
// reports figures and never fails.
#include "app/player/mediadevice.h"
#include "processrun.h"

#include "midisupport.h"
#include "soundsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSoundSeconds = 20;
// The shortest silence counted as a gap.
constexpr qint64 kGapFrames = kRate * 5 / 1000;
const QString kPlayerSink = QStringLiteral("nullsink");
const QString kPaplaySink = QStringLiteral("paplaysink");

struct Gaps
{
    int count = 0;
    double longestMs = 0;
    double totalMs = 0;
    double heardSeconds = 0;
    void add(double gapMs)
    {
        ++count;
        longestMs = qMax(longestMs, gapMs);
        totalMs += gapMs;
    }
};

// The gaps in a recording of the counting sound: silence between two runs,
// or frames skipped from one run to the next (a skip with no silence counts
// as a gap of the frames skipped).
Gaps countingGaps(const QString &recording)
{
    std::vector<SoundSupport::CountedRun> runs;
    for (const SoundSupport::CountedRun &run : SoundSupport::countedRuns(SoundSupport::countedFrames(recording))) {
        // A few frames of a count can be met by chance where sound starts or stops.
        if (run.frames >= kRate / 100)
            runs.push_back(run);
    }
    Gaps gaps;
    if (runs.empty())
        return gaps;
    gaps.heardSeconds = double(runs.back().at + runs.back().frames - runs.front().at) / kRate;
    for (size_t i = 1; i < runs.size(); ++i) {
        const qint64 silent = runs[i].at - (runs[i - 1].at + runs[i - 1].frames);
        const qint64 skipped = runs[i].first - runs[i - 1].end();
        if (silent >= kGapFrames || skipped != 0)
            gaps.add(double(qMax(silent, qAbs(skipped))) * 1000 / kRate);
    }
    return gaps;
}

// The gaps in a recording of held notes: runs of 10 ms windows quieter than
// a tenth of the median window, between the first and the last window that
// sounds.
Gaps quietGaps(const QString &recording)
{
    int rate = 0;
    const std::vector<float> s = SoundSupport::firstChannel(recording, &rate);
    Gaps gaps;
    if (rate <= 0)
        return gaps;
    const std::vector<double> rms = SoundSupport::windowRms(s, rate);
    std::vector<double> sounding;
    for (const double r : rms) {
        if (r > 1e-4)
            sounding.push_back(r);
    }
    if (sounding.empty())
        return gaps;
    std::nth_element(sounding.begin(), sounding.begin() + sounding.size() / 2, sounding.end());
    const double quiet = sounding[sounding.size() / 2] / 10;
    size_t first = rms.size(), last = 0;
    for (size_t i = 0; i < rms.size(); ++i) {
        if (rms[i] > quiet) {
            first = qMin(first, i);
            last = i;
        }
    }
    if (first >= last)
        return gaps;
    gaps.heardSeconds = double(last + 1 - first) / 100;
    size_t run = 0;
    for (size_t i = first; i <= last; ++i) {
        if (rms[i] <= quiet) {
            ++run;
            continue;
        }
        if (run > 0)
            gaps.add(double(run) * 10);
        run = 0;
    }
    return gaps;
}

// The load: busy processes (perCore for each core), a disk writer that
// writes and syncs a file of 256 MB over and over and, where allowed, the
// page cache emptied again and again, all ending by themselves after the
// given time (and with this program).
class Load
{
public:
    void start(const QString &folder, int seconds, int perCore)
    {
        const QString time = QString::number(seconds);
        const int busy = perCore * QThread::idealThreadCount();
        for (int i = 0; i < busy; ++i)
            add(QStringLiteral("while :; do :; done"), time);
        add(QStringLiteral("while :; do dd if=/dev/zero of='%1/disk.load' bs=1M count=256 conv=fsync status=none; done")
                .arg(folder),
            time);
        // Other work taking the memory: the page cache, the sound file's
        // pages among it, is emptied three times a second, so that reading
        // the file waits on a disk the writer keeps busy. Only the superuser
        // may.
        m_cacheDropped = QFileInfo(QStringLiteral("/proc/sys/vm/drop_caches")).isWritable();
        if (m_cacheDropped)
            add(QStringLiteral("while :; do sync; echo 3 > /proc/sys/vm/drop_caches; sleep 0.3; done"), time);
        m_busy = busy;
    }
    int busy() const { return m_busy; }
    bool cacheDropped() const { return m_cacheDropped; }
    ~Load()
    {
        // timeout hands a termination on to the shell it runs; a kill would
        // leave the shell running on its own.
        for (auto &p : m_processes)
            p->terminate();
        for (auto &p : m_processes) {
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }

private:
    void add(const QString &script, const QString &seconds)
    {
        auto p = std::make_unique<QProcess>();
        // Ended with this program, however it ends, by a termination that
        // timeout hands on.
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        p->start(QStringLiteral("timeout"), {seconds, QStringLiteral("sh"), QStringLiteral("-c"), script});
        p->waitForStarted(5000);
        m_processes.push_back(std::move(p));
    }
    std::vector<std::unique_ptr<QProcess>> m_processes;
    int m_busy = 0;
    bool m_cacheDropped = false;
};

// Records a sink's monitor into a file until it is destroyed.
class Recorder
{
public:
    Recorder(const SoundSupport::Server &server, const QString &sink, const QString &path)
    {
        m_process.setProcessEnvironment(server.environment());
        SoundSupport::endWithThisProgram(m_process);
        m_process.start(QStringLiteral("parecord"),
                        {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                         QStringLiteral("--file-format=wav"), QStringLiteral("--format=float32le"),
                         QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"), path});
        m_process.waitForStarted(5000);
    }
    ~Recorder()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void printGaps(const char *label, const Gaps &g)
{
    std::printf("  %-34s %4d gaps in %5.1f s heard; longest %4.0f ms, in all %5.0f ms\n", label, g.count,
                g.heardSeconds, g.longestMs, g.totalMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("counting.wav"));
    const QString midi = dir.filePath(QStringLiteral("organ.mid"));
    using namespace MidiSupport;
    if (!SoundSupport::writeCountingSound(wav, kSoundSeconds)
        || !MidiSupport::write(midi, messagesFile({program(0, 19), noteOn(0, 48), noteOn(0, 55), noteOn(0, 60),
                                                   noteOff(kSoundSeconds * 1000, 48), noteOff(kSoundSeconds * 1000, 55),
                                                   noteOff(kSoundSeconds * 1000, 60)})))
        qFatal("cannot write the sounds in %s", qPrintable(dir.path()));

    std::printf("a %d s sound played by the player and by paplay at the same time into two null sinks of a "
                "private sound server, while the machine is loaded\n",
                kSoundSeconds);
    std::printf("load average before: %s\n", qPrintable(ProcessRun::loadAverage()));
    SoundSupport::Server server;
    // The sinks run as the streams played into them ask, as a desktop's do.
    const QString why = server.start(dir.path(), false);
    if (!why.isEmpty()) {
        std::printf("no sound server: %s\n", qPrintable(why));
        return 0;
    }
    // A client for as long as the bench runs, which plays nothing, so that
    // the server, which ends a moment after its last client, stays.
    QProcess client;
    client.setProcessEnvironment(server.environment());
    SoundSupport::endWithThisProgram(client);
    client.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
    client.waitForStarted(5000);
    // paplay's sink, the player's staying the default.
    for (const QStringList &args : {QStringList{QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                QStringLiteral("sink_name=") + kPaplaySink},
                                    QStringList{QStringLiteral("set-default-sink"), kPlayerSink}}) {
        QProcess p;
        p.setProcessEnvironment(server.environment());
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            std::printf("pactl %s: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                        p.readAllStandardError().constData());
            return 0;
        }
    }

    struct Round
    {
        const char *name;
        QString file;
        bool counting;
    };
    const std::vector<Round> rounds = {
        {"WAV, first", wav, true}, {"WAV, second", wav, true}, {"MIDI (organ chord)", midi, false}};
    const int roundSeconds = kSoundSeconds + 4;
    Load load;
    // The busy processes for each core: the first argument, 2 unless given.
    const int perCore = argc > 1 ? qBound(1, QString::fromLocal8Bit(argv[1]).toInt(), 16) : 2;
    load.start(dir.path(), int(rounds.size()) * roundSeconds + 10, perCore);
    std::printf("load: %d busy processes and a disk writer (256 MB written and synced over and over)%s\n",
                load.busy(),
                load.cacheDropped() ? ", the page cache emptied three times a second"
                                    : "; the page cache is left alone (only the superuser may empty it)");
    // Let the load take hold.
    wait(5000);

    MediaDevice device;
    for (size_t r = 0; r < rounds.size(); ++r) {
        const Round &round = rounds[r];
        const QString playerRecording = dir.filePath(QStringLiteral("player%1.wav").arg(r));
        const QString paplayRecording = dir.filePath(QStringLiteral("paplay%1.wav").arg(r));
        bool finished = false;
        {
            Recorder playerRecorder(server, kPlayerSink, playerRecording);
            Recorder paplayRecorder(server, kPaplaySink, paplayRecording);
            wait(500);
            QProcess paplay;
            paplay.setProcessEnvironment(server.environment());
            SoundSupport::endWithThisProgram(paplay);
            paplay.start(QStringLiteral("paplay"), {QStringLiteral("--device=") + kPaplaySink, wav});
            if (!device.open(round.file) || !device.play(true)) {
                std::printf("the player cannot play %s: %s\n", qPrintable(round.file),
                            qPrintable(device.errorString()));
                return 0;
            }
            QObject::connect(&device, &MediaDevice::playFinished, [&finished] { finished = true; });
            QElapsedTimer t;
            t.start();
            while (!finished && t.elapsed() < (kSoundSeconds + 15) * 1000)
                wait(50);
            device.disconnect();
            paplay.waitForFinished(15000);
            wait(500);
        }
        const Gaps player = round.counting ? countingGaps(playerRecording) : quietGaps(playerRecording);
        const Gaps paplay = countingGaps(paplayRecording);
        std::printf("%s (load average %s)%s:\n", round.name, qPrintable(ProcessRun::loadAverage()),
                    finished ? "" : ", the player's end never came");
        printGaps("the player", player);
        printGaps("paplay, the WAV at the same time", paplay);
    }
    device.close();
    client.kill();
    client.waitForFinished(2000);
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
