// Opening a file as a user meets it: a new process each time, Kantrel against
// the bare window (a QMainWindow holding a QsciScintilla, startup_window)
// loading the same bytes, in interleaved rounds, each with a private home.
// A run lasts until the process is CPU-quiet (its CPU time grows by less
// than 10 ms in half a second once the window is up); its CPU time and peak
// resident memory are read then from /proc, and it is ended.
//
// The platform is the caller's: offscreen by default, or an X server (with a
// window manager) when DISPLAY is set and QT_QPA_PLATFORM=xcb.
//
// Usage: bench_openprocess [rounds [program]]   (default 5 rounds of the
// Kantrel built beside the bench; another build's kantrel may be named)
#include "benchsupport.h"
#include "processrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using BenchSupport::writeFile;
using ProcessRun::loadAverage;
using ProcessRun::Spread;
using ProcessRun::spreadOf;

struct Run
{
    double cpuMs = 0;
    double peakMb = 0;
    double wallMs = 0;
};

Run runOnce(const QString &program, const QString &file)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("KANTREL_SETTINGS"), home.filePath(QStringLiteral("Kantrel.ini")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start(program, {file});
    Run run;
    if (!p.waitForStarted(10000))
        return run;
    const qint64 pid = p.processId();
    // CPU samples every 50 ms; quiet when the last ten grew by less than 10 ms.
    std::vector<double> samples;
    double quietCpu = -1;
    while (wall.elapsed() < 120000) {
        QThread::msleep(50);
        const double cpu = ProcessRun::cpuTicksMs(pid_t(pid));
        if (cpu < 0)
            break;
        samples.push_back(cpu);
        if (samples.size() > 10 && cpu - samples[samples.size() - 11] < 10.0 && wall.elapsed() > 700) {
            quietCpu = samples[samples.size() - 11];
            run.wallMs = double(wall.elapsed()) - 500.0;
            break;
        }
    }
    run.cpuMs = quietCpu;
    run.peakMb = ProcessRun::residentHighWaterMb(pid_t(pid));
    ::kill(pid_t(pid), SIGKILL);
    p.waitForFinished(10000);
    return run;
}
} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    // Each case in a folder of its own, so the related-files search finds
    // what the case puts there and nothing else.
    struct Case
    {
        QString name;
        QString file;
    };
    std::vector<Case> cases;
    const QByteArray text10 = BenchSupport::makeUnified(7'000'000, 100'000).toUtf8();
    const QByteArray text40 = BenchSupport::makeUnified(28'000'000, 400'000).toUtf8();
    QDir(dir.path()).mkpath(QStringLiteral("u10"));
    QDir(dir.path()).mkpath(QStringLiteral("u40"));
    QDir(dir.path()).mkpath(QStringLiteral("beside"));
    writeFile(dir.filePath(QStringLiteral("u10/u10.csd")), text10);
    writeFile(dir.filePath(QStringLiteral("u40/u40.csd")), text40);
    // A small file whose base name a 100 MB file beside it contains.
    const QByteArray small = BenchSupport::makeUnified(20'000, 200).toUtf8();
    writeFile(dir.filePath(QStringLiteral("beside/u1.csd")), small);
    writeFile(dir.filePath(QStringLiteral("beside/u100.csd")), BenchSupport::makeUnified(70'000'000, 1'000'000).toUtf8());
    QDir(dir.path()).mkpath(QStringLiteral("alone"));
    writeFile(dir.filePath(QStringLiteral("alone/u1.csd")), small);
    cases.push_back({QStringLiteral("10 MB unified"), dir.filePath(QStringLiteral("u10/u10.csd"))});
    cases.push_back({QStringLiteral("40 MB unified"), dir.filePath(QStringLiteral("u40/u40.csd"))});
    cases.push_back({QStringLiteral("small file alone"), dir.filePath(QStringLiteral("alone/u1.csd"))});
    cases.push_back({QStringLiteral("small file beside 100 MB"), dir.filePath(QStringLiteral("beside/u1.csd"))});

    const QString kantrel = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KANTREL_PROGRAM);
    const QString bare = QStringLiteral(STARTUP_WINDOW_PROGRAM);
    std::printf("new process opening a file until CPU-quiet, %d interleaved rounds, platform %s\n", rounds,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    for (const Case &c : cases) {
        std::vector<double> kCpu, bCpu, kPeak, bPeak, ratioCpu, ratioPeak;
        for (int r = 0; r < rounds; ++r) {
            // Interleaved, the order alternating.
            Run k, b;
            if (r % 2 == 0) {
                k = runOnce(kantrel, c.file);
                b = runOnce(bare, c.file);
            } else {
                b = runOnce(bare, c.file);
                k = runOnce(kantrel, c.file);
            }
            kCpu.push_back(k.cpuMs);
            bCpu.push_back(b.cpuMs);
            kPeak.push_back(k.peakMb);
            bPeak.push_back(b.peakMb);
            ratioCpu.push_back(k.cpuMs / qMax(1.0, b.cpuMs));
            ratioPeak.push_back(k.peakMb / qMax(1.0, b.peakMb));
        }
        const Spread kc = spreadOf(kCpu), bc = spreadOf(bCpu), rc = spreadOf(ratioCpu);
        const Spread kp = spreadOf(kPeak), bp = spreadOf(bPeak), rp = spreadOf(ratioPeak);
        std::printf("%-26s CPU  Kantrel %6.0f ms [%.0f-%.0f]  bare %6.0f ms [%.0f-%.0f]  ratio %.2fx [%.2f-%.2f]\n",
                    qPrintable(c.name), kc.median, kc.low, kc.high, bc.median, bc.low, bc.high, rc.median, rc.low,
                    rc.high);
        std::printf("%-26s peak Kantrel %6.0f MB [%.0f-%.0f]  bare %6.0f MB [%.0f-%.0f]  ratio %.2fx [%.2f-%.2f]\n",
                    "", kp.median, kp.low, kp.high, bp.median, bp.low, bp.high, rp.median, rp.low, rp.high);
        std::fflush(stdout);
    }
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
