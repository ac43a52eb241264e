// Reading one setting while the settings file is unchanged: nanoseconds per
// read, and the file access the reads made (the store's own counters of its
// stat() calls and file reads). Also the cost of a write, and of the first
// read after another writer changed the file.
#include "core/settings/settingsstore.h"
#include "core/settings/settingsstorecounters.h"
#include "core/settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Section name used by the filling writes and by every measured read, so the reads hit a key that
// exists (FontSize) or one that does not (Missing).
const QString Options = QStringLiteral("Options");

// A settings file of the size the program keeps: the "Options" keys, the
// recent lists and a few presets.
void fill(SettingsStore &store)
{
    // One hundred filler keys, Key0 to Key99, give the Options section a realistic size; the write
    // test later rewrites Key7 among them.
    for (int i = 0; i < 100; ++i)
        store.write(Options, QStringLiteral("Key%1").arg(i), QStringLiteral("value %1").arg(i));
    store.write(Options, QStringLiteral("FontSize"), QStringLiteral("10"));
    store.write(Options, QStringLiteral("Splash"), QStringLiteral("-1"));
    for (int i = 1; i <= 9; ++i)
        store.write(QStringLiteral("Recent File List"), QString::number(i), QStringLiteral("/home/user/music/song%1.csd").arg(i));
    // Each preset appears twice: as an empty-valued key in the Presets section, and as a section
    // of its own name holding its command, so ten presets add twenty entries.
    for (int p = 0; p < 10; ++p) {
        const QString name = QStringLiteral("Preset %1").arg(p);
        store.write(QStringLiteral("Presets"), name, QString());
        store.write(name, QStringLiteral("Command"), QStringLiteral("$CSOUND$ -o $WAVE$ $ORCHESTRA$ $SCORE$"));
    }
}

// The summed results are stored here after the timed loop, so the compiler cannot drop the reads
// as unused.
volatile qsizetype g_sink = 0;

template <typename Read>
void measure(const char *what, int count, Read read)
{
    // Collects each read's result, a string length or a bool as 0 or 1, so every lambda can return
    // a size.
    qsizetype sink = 0;
    // Counters are taken before and after and then differenced, so the figures cover only this
    // loop; 200000 reads that add 200000 checks print 1.000 stat calls per read.
    const quint64 checks = SettingsStoreCounters::fileChecks();
    const quint64 reads = SettingsStoreCounters::fileReads();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        sink += read();
    // Time is taken before the counters are read again and the line is printed, so neither is
    // counted.
    const qint64 ns = timer.nsecsElapsed();
    g_sink = sink;
    std::printf("%-58s %8.1f ns/read   stat calls/read %.3f   file reads/read %.3f   (%d reads)\n", what,
                double(ns) / count, double(SettingsStoreCounters::fileChecks() - checks) / count,
                double(SettingsStoreCounters::fileReads() - reads) / count, count);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kantrel/Kantrel.ini"));
    {
        // The seeding store has its own scope, so it is destroyed before the measured stores open
        // the same path.
        SettingsStore seed(path);
        fill(seed);
    }

    {
        SettingsStore store(path);
        // One untimed read first, so the first load of the file stays out of the measured loop.
        store.read(Options, QStringLiteral("FontSize"));
        measure("read, no QCoreApplication (stat per read)", 200000,
                [&] { return store.read(Options, QStringLiteral("FontSize")).size(); });
    }

    QCoreApplication app(argc, argv);
    {
        SettingsStore store(path);
        store.read(Options, QStringLiteral("FontSize"));
        // Events pending after the first read are handled before timing, so handling them is not
        // counted.
        QCoreApplication::processEvents();
        measure("read, file watched and unchanged", 5000000,
                [&] { return store.read(Options, QStringLiteral("FontSize")).size(); });
        // With the key missing, every read returns the default "d", a size of 1.
        measure("read of a missing key, file watched and unchanged", 5000000,
                [&] { return store.read(Options, QStringLiteral("Missing"), QStringLiteral("d")).size(); });

        // The Settings functions read through the instance store at this path; their first read is
        // again done untimed.
        SettingsStore::setInstancePath(path);
        Settings::readText(SettingKey::FontFamily);
        QCoreApplication::processEvents();
        measure("Settings::readText, file watched and unchanged", 5000000,
                [&] { return Settings::readText(SettingKey::LineStyle1).size(); });
        measure("Settings::readBool, file watched and unchanged", 5000000,
                [&] { return qsizetype(Settings::readBool(SettingKey::Splash)); });

        // Writes: lock, re-read, replace.
        constexpr int Writes = 200;
        // Each of the 200 writes stores a different number, so every write changes the value;
        // nanoseconds / 200 / 1000 give microseconds per write.
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Writes; ++i)
            store.write(Options, QStringLiteral("Key7"), QString::number(i));
        std::printf("%-58s %8.1f us/write\n", "write of a changed value", double(timer.nsecsElapsed()) / Writes / 1000);

        // The first read after another writer changed the file.
        SettingsStore other(path);
        qint64 firstReads = 0;
        constexpr int Changes = 50;
        for (int i = 0; i < Changes; ++i) {
            other.write(Options, QStringLiteral("FontSize"), QString::number(i));
            // The pause and event handling let the watcher deliver its notice of the other store's
            // write before this store reads; a stale value is printed as a miss.
            QThread::msleep(1);
            QCoreApplication::processEvents();
            timer.restart();
            const QString seen = store.read(Options, QStringLiteral("FontSize"));
            firstReads += timer.nsecsElapsed();
            if (seen != QString::number(i))
                std::printf("  change %d not seen after the watcher reported it\n", i);
        }
        std::printf("%-58s %8.1f us/read\n", "first read after another writer's change", double(firstReads) / Changes / 1000);
    }
    return 0;
}
