// A 3-minute MIDI file in the player: from Play to its first sound, and a
// seek while it plays, through the media device into a private sound
// server's null sink, as the program plays it. The synthesizer's part alone
// (opening the file with its soundfont, rendering the first half second,
// going to a place and rendering half a second there) is measured too.
// Medians of the rounds with their spread; the first Play of the run also
// loads the soundfont, and is given apart. The load average is printed
// before and after.
#include "app/player/mediadevice.h"
#include "processrun.h"
#include "sound/midirenderer.h"

#include "midisupport.h"
#include "soundsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

using ProcessRun::Spread;
using ProcessRun::spreadOf;

namespace {

// Three minutes of a piano's eighth notes, a bass's half notes and a
// drummer's hi-hat, on three channels.
QByteArray threeMinutes()
{
    QList<MidiSupport::Note> notes;
    for (int t = 0; t < 180000; t += 250) {
        notes.append({t, 240, 60 + (t / 250) % 24, 90, 0, 0});
        if (t % 1000 == 0)
            notes.append({t, 960, 36 + (t / 1000) % 12, 80, 1, 33});
        if (t % 500 == 0)
            notes.append({t, 100, 42, 80, 9, 0});
    }
    return MidiSupport::midiFile(notes, 1);
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Waits, turning the event loop, until the condition holds; the time it
// took in ms, or -1 after 5 s.
double waitMs(const std::function<bool()> &condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 5000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
    return msSince(t);
}

void print(const char *label, const Spread &s)
{
    std::printf("  %-58s %7.1f ms [%.1f-%.1f]\n", label, s.median, s.low, s.high);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three-minutes.mid"));
    if (!MidiSupport::write(path, threeMinutes()))
        qFatal("cannot write %s", qPrintable(path));
    const int rounds = 7;
    std::printf("a 3-minute MIDI file (%lld bytes), %d rounds\n", QFileInfo(path).size(), rounds);
    std::printf("load average before: %s\n", qPrintable(ProcessRun::loadAverage()));

    // The synthesizer alone, in this thread.
    {
        std::vector<double> open, first, seek;
        double coldOpen = 0;
        std::vector<float> buffer(size_t(MidiRenderer::SampleRate) * 2);
        for (int round = 0; round <= rounds; ++round) {
            MidiRenderer renderer;
            QString error;
            QElapsedTimer t;
            t.start();
            if (!renderer.open(path, MidiRenderer::defaultSoundFont(), error))
                qFatal("%s", qPrintable(error));
            const double opened = msSince(t);
            t.restart();
            renderer.render(buffer.data(), MidiRenderer::SampleRate / 2);
            const double rendered = msSince(t);
            t.restart();
            renderer.seek(renderer.frames() * (round + 1) / (rounds + 2));
            renderer.render(buffer.data(), MidiRenderer::SampleRate / 2);
            const double sought = msSince(t);
            if (round == 0) {
                coldOpen = opened;
                continue;
            }
            open.push_back(opened);
            first.push_back(rendered);
            seek.push_back(sought);
        }
        std::printf("the synthesizer (FluidSynth, TimGM6mb):\n");
        std::printf("  %-58s %7.1f ms\n", "open, the soundfont loaded (the run's first)", coldOpen);
        print("open, the soundfont kept from the file before", spreadOf(open));
        print("render the first 0.5 s", spreadOf(first));
        print("go to a place and render 0.5 s there", spreadOf(seek));
    }

    // Through the media device and a sound server, as the player plays it.
    SoundSupport::Server server;
    const QString why = server.start(dir.path());
    if (!why.isEmpty()) {
        std::printf("no sound server: %s\n", qPrintable(why));
        return 0;
    }
    {
        std::vector<double> toPlay, toHeard, seekCall;
        double coldPlay = -1;
        MediaDevice device;
        for (int round = 0; round <= rounds; ++round) {
            QElapsedTimer t;
            t.start();
            // As Play does: open, then play.
            if (!device.open(path) || !device.play(true))
                qFatal("%s", qPrintable(device.errorString()));
            const double playing = msSince(t);
            // Heard: the output tells the sound's first frames were taken
            // by the sound server.
            const double heard = waitMs([&] { return device.position() > 0; });
            const double firstSound = heard < 0 ? -1 : playing + heard;
            QThread::msleep(300);
            // A click on the slider: seek, then play on from there.
            const qint64 target = 60000 + round * 10000;
            t.restart();
            device.seek(target);
            device.play(true);
            const double called = msSince(t);
            QThread::msleep(300);
            device.stop();
            device.close();
            if (round == 0) {
                coldPlay = firstSound;
                continue;
            }
            toPlay.push_back(playing);
            toHeard.push_back(firstSound);
            seekCall.push_back(called);
        }
        std::printf("Play and seek through the media device into a null sink:\n");
        std::printf("  %-58s %7.1f ms\n", "Play to the first sound heard (the run's first)", coldPlay);
        print("Play until the sound output plays", spreadOf(toPlay));
        print("Play to the first sound heard", spreadOf(toHeard));
        print("seek while playing (the seek and the play on from there)", spreadOf(seekCall));
        std::printf("  (after a seek, what the output held of the old place is dropped: the new place is heard from its first frame)\n");
    }
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
