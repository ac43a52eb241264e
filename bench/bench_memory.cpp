// Resident memory with a 100 MB unified file open: Kantrel against a plain
// QMainWindow holding a QsciScintilla that shows the same text. Each program
// runs in its own process; once its CPU time has stopped moving for two
// seconds (the file is open, coloured where it is seen, outlined), its
// resident and peak sizes are read from /proc and it is ended.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// A header, then 199 instruments, then score lines until the size is reached. Every note calls one
// of those instruments (n % 199 + 1), at 220 to 659 Hz. The closing tags come after, so the file
// ends a little over the size asked for.
QByteArray makeUnifiedBytes(qsizetype bytes)
{
    QByteArray s = "<CsoundSynthesizer>\n<CsOptions>\n-odac\n</CsOptions>\n<CsInstruments>\n"
                   "sr = 44100\nksmps = 32\nnchnls = 2\n0dbfs = 1\n";
    for (int i = 1; i < 200; ++i)
        s += "instr " + QByteArray::number(i) + "\n  a1 oscili 0.2, " + QByteArray::number(220 + i)
           + ", 1 ; tone\n  outs a1, a1\nendin\n";
    s += "</CsInstruments>\n<CsScore>\nf1 0 16384 10 1\n";
    s.reserve(bytes + 100);
    for (int n = 0; s.size() < bytes; ++n)
        s += "i" + QByteArray::number(n % 199 + 1) + " " + QByteArray::number(n * 0.25, 'f', 3) + " 0.5 0.3 "
           + QByteArray::number(220 + n % 440) + ".0 ; note " + QByteArray::number(n) + "\n";
    s += "</CsScore>\n</CsoundSynthesizer>\n";
    return s;
}

qint64 cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The command name in parentheses may hold spaces, so the split starts after the last ')'.
    // Index 0 is then the state, and indices 11 and 12 are the user and system times in clock
    // ticks, summed here.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

qint64 statusKb(qint64 pid, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

struct Sizes
{
    // -1 stays in both sizes when the program fails to start or ends before it is measured.
    qint64 residentKb = -1;
    qint64 peakKb = -1;
};

Sizes measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForStarted())
        return {};
    // -2 is a value cpuTicks never returns, so the first reading never counts as still.
    qint64 last = -2;
    int still = 0;
    // Polls every 250 ms: eight equal readings in a row are two seconds with no CPU time, and 1200
    // polls stop it after five minutes at most.
    for (int i = 0; i < 1200 && still < 8; ++i) {
        QThread::msleep(250);
        const qint64 now = cpuTicks(p.processId());
        // The process has gone, so no sizes are read.
        if (now < 0)
            return {};
        still = now == last ? still + 1 : 0;
        last = now;
    }
    // Both sizes are read while the program still runs, before it is killed.
    Sizes s {statusKb(p.processId(), "VmRSS"), statusKb(p.processId(), "VmHWM")};
    p.kill();
    p.waitForFinished();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big piece.csd"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(makeUnifiedBytes(100 * 1024 * 1024));
    }
    // A program that has run before: no welcome message on top of the document.
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(settings);
        f.open(QIODevice::WriteOnly);
        f.write("[Options]\nUsed=2\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KANTREL_SETTINGS"), settings);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    // A display that is already set is kept; otherwise the windows are drawn offscreen.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // The plain window is measured first, then Kantrel, each on the same file with the same
    // settings.
    const Sizes bare = measure(QStringLiteral(STARTUP_WINDOW_PROGRAM), {path}, env);
    const Sizes kantrel = measure(QStringLiteral(KANTREL_PROGRAM), {path}, env);
    // Sizes are whole MB, with integer division; a failed reading of -1 prints as 0. The divisor
    // is at least 1, so a zero or failed reading never divides by zero.
    std::printf("100 MB unified file open, resident: QsciScintilla window %lld MB, Kantrel %lld MB (%.2fx)\n",
                bare.residentKb / 1024, kantrel.residentKb / 1024,
                double(kantrel.residentKb) / double(qMax<qint64>(1, bare.residentKb)));
    std::printf("                            peak: QsciScintilla window %lld MB, Kantrel %lld MB (%.2fx)\n",
                bare.peakKb / 1024, kantrel.peakKb / 1024,
                double(kantrel.peakKb) / double(qMax<qint64>(1, bare.peakKb)));
    return 0;
}
