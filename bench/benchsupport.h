#pragma once
// What the analysis benchmarks share: the best-of-n timer, the generated
// unified file (a large orchestra and a long score) and writing the files a
// bench works on.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <ctime>
#include <functional>

namespace BenchSupport {

constexpr int runs = 5;

inline double bestMs(const std::function<void()> &work, int runs = runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The processor time this process has used, in milliseconds.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Writes the file whole; a bench that cannot set up its files stops.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QString makeUnified(qsizetype orchestraBytes, int scoreLines)
{
    QString t;
    t.reserve(orchestraBytes + scoreLines * 40 + 4096);
    t += QStringLiteral("<CsoundSynthesizer>\n<CsOptions>\n-odac ; realtime\n</CsOptions>\n<CsInstruments>\n"
                        "sr = 44100\nksmps = 32\nnchnls = 2\n0dbfs = 1\n#include \"tables.inc\"\n");
    for (int i = 0; i < 200; ++i)
        t += QStringLiteral("#define M%1(a) #$a * %1#\n").arg(i);
    for (int n = 1; t.size() < orchestraBytes; ++n) {
        t += QStringLiteral("instr %1 ; voice %1\n"
                            "  /* block comment\n     over two lines */\n"
                            "  iamp = p4 * $M%2(0.5)\n"
                            "  kenv linseg 0, p3 * 0.1, 1, p3 * 0.9, 0\n"
                            "loop%1:\n"
                            "  asig oscil iamp * kenv, p5, 1\n"
                            "  if kenv < 0.5 then\n"
                            "    asig = asig * 0.5\n"
                            "  endif\n"
                            "  prints \"instrument %1; started\\n\"\n"
                            "  outs asig, asig\n"
                            "endin\n\n")
                 .arg(n)
                 .arg(n % 200);
    }
    t += QStringLiteral("</CsInstruments>\n<CsScore>\nf1 0 16384 10 1\nf2 0 1024 7 0 512 1 512 0\n");
    for (int n = 0; n < scoreLines; ++n) {
        if (n % 5000 == 4999)
            t += QStringLiteral("s\nm part%1\n").arg(n / 5000);
        else if (n % 1000 == 0)
            t += QStringLiteral("; bar %1\n").arg(n / 1000);
        else
            t += QStringLiteral("i%1 %2 0.5 0.3 440\n").arg(n % 50 + 1).arg(n * 0.125, 0, 'f', 3);
    }
    t += QStringLiteral("e\n</CsScore>\n</CsoundSynthesizer>\n");
    return t;
}

// A figure of this process's memory from /proc/self/status ("VmRSS",
// "VmHWM"), in kB; -1 when it cannot be read.
inline qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak of the resident memory back to what is resident now.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace BenchSupport
