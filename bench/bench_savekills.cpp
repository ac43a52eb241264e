// Saves killed at random moments: a child process saves a large file (by
// rename, and in place for a file with a second name) and is killed with
// SIGKILL at a random moment of the save, many times. After every kill the
// file is whole (the old or the new text), or its earlier contents are
// offered back (and putting them back gives the old text), or it is lost.
// Also counted: what a killed save left behind beside the file and in the
// kept copies, before and after the next save of the file.
//
// Usage: bench_savekills [kills per way of saving, 40] [megabytes, 64]
//                       [rename|in-place: that way only]
#include "core/document/filesaving.h"
#include "core/document/keptcopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contents(char letter, qint64 megabytes, qint64 extra)
{
    const QByteArray line = QByteArray("; line of text ") + QByteArray(48, letter) + '\n';
    QByteArray out;
    out.reserve(megabytes * 1024 * 1024 + extra + line.size());
    while (out.size() < megabytes * 1024 * 1024 + extra)
        out += line;
    return out;
}

QByteArray oldText(qint64 megabytes)
{
    return contents('o', megabytes, 0);
}

QByteArray newText(qint64 megabytes)
{
    return contents('n', megabytes, 4096);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the old text into the file that is there (its other names keep it).
bool putOldText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.resize(0) && f.write(text) == text.size() && f.flush();
}

int leftoversBeside(const QString &folder)
{
    int n = 0;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        n += name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".kantrel-"));
    return n;
}

int keptCopies()
{
    return int(QDir(FileSaving::keptCopiesFolder()).entryList(QDir::Files | QDir::Hidden).size());
}

// A save of the document's own file (the one at path, as read): written in
// place where a rename would change it.
bool saveOwn(const QString &path, QByteArrayView bytes, QString &error)
{
    FileSaving::Check check;
    check.expected = FileSaving::identityOf(path);
    return FileSaving::writeBytes(path, bytes, error, check.expected.known ? &check : nullptr);
}

// The child: says it starts, saves, ends.
int saveOnce(const QString &path, qint64 megabytes)
{
    const QByteArray text = newText(megabytes);
    std::fputc('s', stdout);
    std::fflush(stdout);
    QString error;
    if (!saveOwn(path, text, error)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

struct Figures
{
    int kills = 0;
    int old = 0;
    int fresh = 0;
    int recovered = 0;
    int lost = 0;
    int offeredThoughWhole = 0;
    int leftoversAfterKill = 0;
    int leftoversAfterNextSave = 0;
    int copiesAfterNextSave = 0;
};

// Starts the child; the moment it starts saving, or -1.
qint64 startSave(QProcess &child, const QString &path, qint64 megabytes, QElapsedTimer &clock)
{
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--save"), path, QString::number(megabytes)});
    if (!child.waitForStarted() || !child.waitForReadyRead(120000))
        return -1;
    return clock.nsecsElapsed();
}

Figures run(const QString &folder, bool inPlace, int kills, qint64 megabytes)
{
    const QString file = folder + QStringLiteral("/piece.csd");
    const QString second = folder + QStringLiteral("/piece-too.csd");
    const QByteArray old = oldText(megabytes);
    const QByteArray fresh = newText(megabytes);
    QFile::remove(file);
    QFile::remove(second);
    putOldText(file, old);
    // A second name makes every save write the file in place.
    if (inPlace && ::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()) != 0)
        std::fprintf(stderr, "no second name for %s\n", qPrintable(file));

    // How long a whole save takes, from the moment the child starts it.
    QElapsedTimer clock;
    clock.start();
    qint64 longest = 0;
    for (int i = 0; i < 2; ++i) {
        putOldText(file, old);
        QProcess child;
        const qint64 started = startSave(child, file, megabytes, clock);
        child.waitForFinished(600000);
        longest = qMax(longest, clock.nsecsElapsed() - started);
    }

    Figures f;
    for (int i = 0; i < kills; ++i) {
        putOldText(file, old);
        QProcess child;
        const qint64 started = startSave(child, file, megabytes, clock);
        if (started < 0)
            continue;
        const qint64 at = qint64(QRandomGenerator::global()->bounded(double(longest) * 1.1));
        while (clock.nsecsElapsed() - started < at && child.state() == QProcess::Running)
            QThread::usleep(200);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(600000);
        ++f.kills;

        const QByteArray now = readAll(file);
        const QList<InterruptedSaves::Save> saves = InterruptedSaves::find(file);
        f.leftoversAfterKill += leftoversBeside(folder);
        if (now == old || now == fresh) {
            ++(now == old ? f.old : f.fresh);
            f.offeredThoughWhole += int(!saves.isEmpty());
            QString error;
            for (const InterruptedSaves::Save &s : saves)
                InterruptedSaves::discard(s, error);
        } else if (!saves.isEmpty()) {
            QString error;
            const bool restored = InterruptedSaves::restore(saves.first(), error);
            if (restored && readAll(file) == old && (!inPlace || readAll(second) == old))
                ++f.recovered;
            else
                ++f.lost;
        } else {
            ++f.lost;
        }
        // The next save of the file.
        QString error;
        saveOwn(file, "next\n", error);
        f.leftoversAfterNextSave += leftoversBeside(folder);
        f.copiesAfterNextSave += keptCopies();
        for (const InterruptedSaves::Save &s : InterruptedSaves::find())
            InterruptedSaves::discard(s, error);
    }
    return f;
}

void report(const char *way, const Figures &f)
{
    // The temporary files and kept copies are summed over the kills.
    std::printf("%-9s kills %3d | whole: old %3d new %3d | offered back and put back %3d | lost %d | "
                "offered though whole %d | temporary files left: after the kill %d, after the next save %d | "
                "kept copies after the next save %d\n",
                way, f.kills, f.old, f.fresh, f.recovered, f.lost, f.offeredThoughWhole, f.leftoversAfterKill,
                f.leftoversAfterNextSave, f.copiesAfterNextSave);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--save"))
        return saveOnce(args[2], args[3].toLongLong());

    const int kills = args.size() > 1 ? args[1].toInt() : 40;
    const qint64 megabytes = args.size() > 2 ? args[2].toLongLong() : 64;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/savekills-XXXXXX"));
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    QDir().mkpath(dir.filePath(QStringLiteral("work")));
    std::printf("saves of %lld MB killed at random moments (%d per way of saving), files in %s\n", megabytes, kills,
                qPrintable(dir.path()));
    const QString only = args.size() > 3 ? args[3] : QString();
    if (only != QLatin1String("in-place"))
        report("rename", run(dir.filePath(QStringLiteral("work")), false, kills, megabytes));
    if (only != QLatin1String("rename"))
        report("in place", run(dir.filePath(QStringLiteral("work")), true, kills, megabytes));
    return 0;
}
