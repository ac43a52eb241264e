#pragma once
// A program run as a new process until it is CPU-quiet, measured from
// outside: its time to a line it says ("shown MS"), and, once it has been
// ended, its CPU time (user and system, all its threads) and peak resident
// memory: the CPU time as the kernel accounted it for the finished child
// (wait4), the peak from its own high-water mark, read just before it ends.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProcessRun {

struct Result
{
    double cpuMs = -1;   // user + system, from wait4
    double peakMb = -1;  // the program's resident high-water mark
    double shownMs = -1; // from the start of the process to its "shown" line
    double ownMs = -1;   // the milliseconds the program said (from its main())
    double codeKb = -1;  // the program file's own code resident when it was ended
    double codeSizeKb = -1; // and the size of that code's mapping
};

// The CPU time of a running process in milliseconds, in clock ticks (for
// telling when it has gone quiet).
// The resident high-water mark of a running process's own memory (VmHWM),
// or -1. wait4's ru_maxrss is no use for it: posix_spawn starts the child in
// the parent's memory, and the kernel keeps that memory's high-water mark
// across the exec, so a bench larger than the program would be measured.
inline double residentHighWaterMb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

inline double cpuTicksMs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / ticks;
}

// How much of a running process's own program file's code is resident, and
// the size of its mapping, in KB (from /proc/PID/smaps); -1 if unknown.
inline std::pair<double, double> residentCodeKb(pid_t pid)
{
    const QByteArray program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).toLocal8Bit();
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (program.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {-1, -1};
    double resident = 0, size = 0;
    bool code = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(" kB")) {
            // A mapping's line: address range, permissions, offset, device, inode, path.
            code = fields[1].contains('x') && line.endsWith(' ' + program);
        } else if (code && fields.size() >= 2 && fields[0] == "Size:") {
            size += fields[1].toDouble();
        } else if (code && fields.size() >= 2 && fields[0] == "Rss:") {
            resident += fields[1].toDouble();
        }
    }
    return {resident, size};
}

// Runs program until it has said "shown" (when waitShown) and its CPU time
// has grown by less than 10 ms in half a second; then ends it.
inline Result runUntilQuiet(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                            bool waitShown)
{
    Result result;
    std::vector<std::string> argStrings{program.toStdString()};
    for (const QString &a : arguments)
        argStrings.push_back(a.toStdString());
    std::vector<std::string> envStrings;
    for (const QString &e : env.toStringList())
        envStrings.push_back(e.toStdString());
    std::vector<char *> argv, envp;
    for (std::string &s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    QElapsedTimer wall;
    wall.start();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    QByteArray said;
    std::vector<double> samples;
    qint64 nextSample = 50;
    while (wall.elapsed() < 120000) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                said.append(buffer, n);
                const qsizetype at = said.indexOf("shown ");
                if (result.shownMs < 0 && at >= 0 && said.indexOf('\n', at) > at) {
                    result.shownMs = wall.nsecsElapsed() / 1e6;
                    result.ownMs = said.mid(at + 6, said.indexOf('\n', at) - at - 6).trimmed().toDouble();
                }
            }
        }
        if (wall.elapsed() < nextSample)
            continue;
        nextSample += 50;
        const double cpu = cpuTicksMs(pid);
        if (cpu < 0)
            break;
        samples.push_back(cpu);
        const bool ready = !waitShown || result.shownMs >= 0;
        if (ready && samples.size() > 10 && cpu - samples[samples.size() - 11] < 10.0 && wall.elapsed() > 700)
            break;
    }
    const double highWaterMb = residentHighWaterMb(pid);
    std::tie(result.codeKb, result.codeSizeKb) = residentCodeKb(pid);
    ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
        result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                     + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        result.peakMb = highWaterMb > 0 ? highWaterMb : usage.ru_maxrss / 1024.0;
    }
    ::close(out[0]);
    return result;
}

struct Spread
{
    double median = 0, low = 0, high = 0;
};

inline Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    return {v[v.size() / 2], v.front(), v.back()};
}

// A line of figures in ms, median [min-max]; "(not heard)" when there are none.
inline void printMs(const char *label, const std::vector<double> &v)
{
    if (v.empty()) {
        std::printf("  %-62s (not heard)\n", label);
        return;
    }
    const Spread s = spreadOf(v);
    std::printf("  %-62s %7.1f ms [%.1f-%.1f]\n", label, s.median, s.low, s.high);
}

// The same for counts of frames at rate, with what they last in ms.
inline void printFrames(const char *label, const std::vector<double> &v, int rate)
{
    if (v.empty()) {
        std::printf("  %-62s (not heard)\n", label);
        return;
    }
    const Spread s = spreadOf(v);
    std::printf("  %-62s %7.0f frames [%.0f-%.0f] = %.1f ms [%.1f-%.1f]\n", label, s.median, s.low, s.high,
                s.median * 1000 / rate, s.low * 1000 / rate, s.high * 1000 / rate);
}

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QString();
}

} // namespace ProcessRun
