// A 3-minute MIDI file in the player: from Play to its first sound, and a
// seek while it plays, through the media device into a private sound
// server's null sink, as the program plays it. The synthesizer's part alone
// (opening the file with its soundfont, rendering the first half second,
// going to a place and rendering half a second there) is measured too.
// Medians of the rounds with their spread; the first Play of the run also
// loads the soundfont, and is given apart. Then what is heard as the
// player's commands move a file of a note at every whole second, read from
// the null sink's monitor: the key to the place's first frame heard, the
// frames of it skipped and the note heard first, for the first Play,
// Play/Restart while playing and while paused and a seek while playing;
// Pause to silence; Resume to sound, and where it goes on. It reports
// figures and never fails. The load average is printed before and after.
#include "app/player/mediadevice.h"
#include "processrun.h"
#include "sound/midirenderer.h"

#include "midisupport.h"
#include "soundlistener.h"
#include "soundsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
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

// What is heard of a MIDI file as the player's commands move it: a note at
// every whole second, 0.3 s long, a semitone higher each second. The
// synthesizer renders the same sound for the same place every time, so
// what is heard after a key is found in the sound rendered here from the
// key's place, frame for frame (to within the sound server's 16-bit
// rounding, and the little the synthesizer's effects drift later on): that
// tells the first frame of the place heard and how many of its frames were
// skipped, and where a Resume goes on; the note heard first is judged by
// its pitch.
namespace Heard {

using SoundSupport::Listener;

constexpr qint64 kRate = Listener::kRate;
constexpr int kNotes = 20;
constexpr int kNoteMs = 300;
constexpr int kFirstKey = 48;
// Below one step of 16-bit sound: the sink's silence.
constexpr float kSilent = 1e-5f;
// The stretch of sound matched against the rendering: 40 ms.
constexpr qint64 kWindow = kRate * 40 / 1000;

QByteArray risingNotes()
{
    QList<MidiSupport::Note> notes;
    for (int i = 0; i < kNotes; ++i)
        notes.append({i * 1000, kNoteMs, kFirstKey + i, 100, 0, 0});
    return MidiSupport::midiFile(notes, 0);
}

// Interleaved stereo frames.
struct Sound
{
    const float *data = nullptr;
    qint64 frames = 0;
    float at(qint64 frame, int channel) const { return data[2 * frame + channel]; }
    bool silentAt(qint64 frame) const
    {
        return std::fabs(at(frame, 0)) <= kSilent && std::fabs(at(frame, 1)) <= kSilent;
    }
};

// The file rendered offline from a place on, as the player renders it after
// a seek there; each place rendered once.
class Reference
{
public:
    static constexpr qint64 kFrames = 4 * kRate;

    bool open(const QString &path, QString &error)
    {
        return m_renderer.open(path, MidiRenderer::defaultSoundFont(), error);
    }

    Sound from(qint64 place)
    {
        std::vector<float> &sound = m_sounds[place];
        if (sound.empty()) {
            sound.assign(size_t(kFrames) * 2, 0.0f);
            m_renderer.seek(place);
            qint64 done = 0;
            while (done < kFrames) {
                const qint64 got = m_renderer.render(sound.data() + 2 * done, kFrames - done);
                if (got <= 0)
                    break;
                done += got;
            }
        }
        return {sound.data(), kFrames};
    }

private:
    MidiRenderer m_renderer;
    std::map<qint64, std::vector<float>> m_sounds;
};

// A match of a stretch of one sound in another: the frame where it lies,
// and how far off it is there, as a share of the stretch's energy.
struct Match
{
    qint64 frame = 0;
    double off = 0;
};

// Where in a, between frames from and to, the frames [bAt, bAt + w) of b
// are found best: none when they are nowhere off by less than worst (2 %
// by default), or too quiet to tell. The same sound lies off by the sound
// server's 16-bit rounding, and by the little the synthesizer's effects
// drift from the rendering here; another stretch of the same note, a few
// periods away, by far more.
std::optional<Match> find(const Sound &a, qint64 from, qint64 to, const Sound &b, qint64 bAt, qint64 w,
                          double worst = 2e-2)
{
    if (bAt < 0 || bAt + w > b.frames)
        return std::nullopt;
    double energy = 0;
    for (qint64 i = 0; i < 2 * w; ++i)
        energy += double(b.data[2 * bAt + i]) * b.data[2 * bAt + i];
    if (energy < 1e-4 * double(w))
        return std::nullopt;
    from = std::max<qint64>(0, from);
    to = std::min(to, a.frames - w);
    double best = worst * energy;
    std::optional<Match> found;
    for (qint64 l = from; l <= to; ++l) {
        double e = 0;
        const float *x = a.data + 2 * l;
        const float *y = b.data + 2 * bAt;
        for (qint64 i = 0; i < 2 * w && e < best; ++i) {
            const double d = double(x[i]) - y[i];
            e += d * d;
        }
        if (e < best) {
            best = e;
            found = Match{l, e / energy};
        }
    }
    return found;
}

// The sound of a place heard in the recording between frames from and to:
// the recording's frame of the place's first frame (the offset from the
// rendering), and the first of the place's frames heard (the frames
// skipped; 0 when it is heard from its first frame).
struct Found
{
    qint64 offset = 0;
    qint64 first = 0;
    qint64 heardFrame() const { return offset + first; }
};

// Whether the recording's frame at holds the rendering's frame: to within
// the 16-bit rounding for the first 50 ms of a place, which are rendered
// alike to the sample; later on, to within a tenth of the loudness about
// it, as the synthesizer's effects drift a little.
bool holds(const Sound &rec, qint64 at, const Sound &ref, qint64 frame)
{
    constexpr qint64 kAlike = kRate / 20;
    if (at < 0 || at >= rec.frames)
        return false;
    float peak = 0;
    if (frame >= kAlike) {
        for (qint64 i = std::max<qint64>(0, frame - 32); i < std::min(ref.frames, frame + 32); ++i)
            peak = std::max({peak, std::fabs(ref.at(i, 0)), std::fabs(ref.at(i, 1))});
    }
    for (int c = 0; c < 2; ++c) {
        const float want = ref.at(frame, c);
        const float tolerance = frame < kAlike ? 4e-5f + 2e-3f * std::fabs(want) : 4e-5f + 0.1f * peak;
        if (std::fabs(rec.at(at, c) - want) > tolerance)
            return false;
    }
    return true;
}

std::optional<Found> findPlace(const Sound &rec, qint64 from, qint64 to, const Sound &ref)
{
    // The place's sound may be heard from later than its first frame: the
    // stretch of it found best in the recording tells where it lies.
    std::optional<Match> best;
    qint64 bestAt = 0;
    for (qint64 s = 0; s + kWindow <= kRate * 3 / 2; s += kWindow) {
        const std::optional<Match> m = find(rec, from, to + s, ref, s, kWindow, best ? best->off : 2e-2);
        if (m && (!best || m->off < best->off)) {
            best = m;
            bestAt = s;
        }
    }
    if (!best)
        return std::nullopt;
    const qint64 offset = best->frame - bestAt;
    // The place's first frame heard: the recording holds the rendering from
    // there on (its quiet first frames are told from silence as far as the
    // rounding lets them be).
    qint64 first = bestAt + kWindow;
    while (first > 0 && holds(rec, offset + first - 1, ref, first - 1))
        --first;
    return Found{offset, first};
}

// The pitch at frames [at, at + 60 ms), as a MIDI key with a fraction: the
// shortest period whose autocorrelation is near the highest, between 60 and
// 1000 Hz. NaN when there is no such sound.
double keyAt(const Sound &s, qint64 at)
{
    const qint64 w = kRate * 60 / 1000;
    if (at < 0 || at + w > s.frames)
        return std::nan("");
    std::vector<double> m(static_cast<size_t>(w));
    for (qint64 i = 0; i < w; ++i)
        m[size_t(i)] = 0.5 * (double(s.at(at + i, 0)) + s.at(at + i, 1));
    std::vector<double> r;
    const qint64 low = kRate / 1000, high = kRate / 60;
    double top = 0;
    for (qint64 lag = 0; lag <= high; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (qint64 i = 0; i + lag < w; ++i) {
            xy += m[size_t(i)] * m[size_t(i + lag)];
            xx += m[size_t(i)] * m[size_t(i)];
            yy += m[size_t(i + lag)] * m[size_t(i + lag)];
        }
        r.push_back(xx > 1e-9 && yy > 1e-9 ? xy / std::sqrt(xx * yy) : 0);
        if (lag >= low)
            top = std::max(top, r.back());
    }
    if (top < 0.5)
        return std::nan("");
    for (qint64 lag = low; lag < high; ++lag) {
        if (r[size_t(lag)] >= 0.9 * top && r[size_t(lag)] >= r[size_t(lag - 1)] && r[size_t(lag)] >= r[size_t(lag + 1)])
            return 69 + 12 * std::log2(double(kRate) / double(lag) / 440.0);
    }
    return std::nan("");
}

// The first note heard from frame from on (the first frame as loud as a
// third of the note's peak), its pitch 10 ms in.
double firstNoteKey(const Sound &rec, qint64 from, float peak)
{
    for (qint64 f = std::max<qint64>(0, from); f < rec.frames; ++f) {
        if (std::fabs(rec.at(f, 0)) >= peak / 3 || std::fabs(rec.at(f, 1)) >= peak / 3)
            return keyAt(rec, f + kRate / 100);
    }
    return std::nan("");
}

enum class Kind { FirstPlay, RestartPlaying, Pause, Resume, SeekPlaying, RestartPaused };

struct Key
{
    Kind kind;
    qint64 ns;     // when the command was given
    qint64 place;  // the place's first frame, for a move
};

struct Move
{
    std::vector<double> heard;    // key to the place's first frame heard, ms
    std::vector<double> skipped;  // frames
    std::vector<double> pitch;    // semitones from the place's note, of the first note heard
    int own = 0;                  // first frame heard the place's, and its note
    int missed = 0;               // the place's sound never heard
};

struct Figures
{
    Move firstPlay, restartPlaying, restartPaused, seekPlaying;
    std::vector<double> pauseSilence;  // ms
    std::vector<double> resumeHeard;   // ms
    std::vector<double> resumeGap;     // frames: lost (+) or heard twice (-)
    int resumeUnmatched = 0;           // resumes whose sound is not the sound that stopped
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void measure(const Listener &listener, Reference &reference, const std::vector<Key> &keys, Figures &f)
{
    const Sound rec{listener.samples(), listener.frames()};
    // The sound playing: its reference, and the recording's frame of the
    // reference's first.
    std::optional<Sound> ref;
    qint64 offset = 0;
    qint64 lastHeard = -1;   // the recording's last frame heard before a pause
    qint64 stoppedAt = -1;   // the reference's frame after the last one heard at a pause
    for (size_t k = 0; k < keys.size(); ++k) {
        const Key &key = keys[k];
        const qint64 keyFrame = listener.frameHeardAt(key.ns);
        const qint64 nextFrame = k + 1 < keys.size() ? listener.frameHeardAt(keys[k + 1].ns) : rec.frames;
        if (key.kind == Kind::Pause) {
            lastHeard = -1;
            stoppedAt = -1;
            for (qint64 j = nextFrame - 1; j >= std::max<qint64>(0, keyFrame - kRate / 2); --j) {
                if (!rec.silentAt(j)) {
                    lastHeard = j;
                    break;
                }
            }
            if (lastHeard < 0)
                continue;
            // Signed: the last frame heard may be heard just before the
            // clock was read for the key.
            f.pauseSilence.push_back(ms(listener.heardAt(lastHeard) - key.ns));
            if (!ref)
                continue;
            // Where the sound stopped, read again just before it stopped,
            // should the stream have slipped since its start.
            const qint64 probe = lastHeard - kRate / 20 - kWindow;
            const qint64 near = probe - offset;
            const std::optional<Match> at = find(*ref, near - kRate / 5, near + kRate / 5, rec, probe, kWindow);
            if (at)
                offset = probe - at->frame;
            stoppedAt = lastHeard + 1 - offset;
            continue;
        }
        if (key.kind == Kind::Resume) {
            qint64 first = -1;
            for (qint64 j = std::max(keyFrame - kRate / 100, lastHeard + 1); j < nextFrame; ++j) {
                if (!rec.silentAt(j)) {
                    first = j;
                    break;
                }
            }
            if (first < 0)
                continue;
            f.resumeHeard.push_back(ms(listener.heardAt(first) - key.ns));
            if (!ref || stoppedAt < 0) {
                ++f.resumeUnmatched;
                continue;
            }
            const std::optional<Match> at =
                find(*ref, stoppedAt - kRate / 2, stoppedAt + kRate / 2, rec, first, kWindow);
            if (!at) {
                ++f.resumeUnmatched;
                ref.reset();
                continue;
            }
            f.resumeGap.push_back(double(at->frame - stoppedAt));
            offset = first - at->frame;
            continue;
        }
        Move &move = key.kind == Kind::FirstPlay        ? f.firstPlay
                     : key.kind == Kind::RestartPlaying ? f.restartPlaying
                     : key.kind == Kind::RestartPaused  ? f.restartPaused
                                                        : f.seekPlaying;
        const Sound place = reference.from(key.place);
        const qint64 until = std::min(nextFrame, keyFrame + kRate * 8 / 10);
        const std::optional<Found> found = findPlace(rec, keyFrame - kRate / 100, until, place);
        if (!found) {
            ++move.missed;
            ref.reset();
            continue;
        }
        ref = place;
        offset = found->offset;
        move.heard.push_back(ms(listener.heardAt(found->heardFrame()) - key.ns));
        move.skipped.push_back(double(found->first));
        float peak = 0;
        for (qint64 j = 0; j < kRate * kNoteMs / 1000; ++j)
            peak = std::max({peak, std::fabs(place.at(j, 0)), std::fabs(place.at(j, 1))});
        const double placeKey = keyAt(place, kRate / 100);
        const double heardKey = firstNoteKey(rec, found->heardFrame(), peak);
        const double semitones = std::round(heardKey - placeKey);
        if (!std::isnan(semitones))
            move.pitch.push_back(semitones);
        move.own += found->first == 0 && semitones == 0 ? 1 : 0;
    }
}

// Turns the event loop for the given time, or until the condition holds,
// reading the monitor as it comes.
void listen(Listener &listener, int ms, const std::function<bool()> &until = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(until && until())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        listener.take();
        QThread::usleep(300);
    }
}

// After a move, once the place's sound is heard: waits until a note has
// sounded for inNoteMs (the place heard found in the recording, against the
// rendering), so that a Pause comes while a note sounds. Waits atMostMs
// when the place is not heard.
void waitIntoNote(Listener &listener, Reference &reference, const Key &move, int inNoteMs, int atMostMs)
{
    const Sound rec{listener.samples(), listener.frames()};
    const qint64 keyFrame = listener.frameHeardAt(move.ns);
    const std::optional<Found> found = findPlace(rec, keyFrame - kRate / 100, rec.frames, reference.from(move.place));
    if (!found) {
        listen(listener, atMostMs);
        return;
    }
    // The place heard now, counted from the move's place.
    const auto heardNow = [&] { return listener.frames() - 1 - found->offset; };
    const qint64 target = (heardNow() / kRate + 1) * kRate + kRate * inNoteMs / 1000;
    listen(listener, atMostMs, [&] { return heardNow() >= target; });
}

void printMove(const char *label, const Move &m)
{
    std::printf("  %s:\n", label);
    ProcessRun::printMs("    key to the place's first frame heard", m.heard);
    ProcessRun::printFrames("    frames of the place skipped", m.skipped, kRate);
    if (m.pitch.empty()) {
        std::printf("  %-62s (no pitch heard)\n", "    first note heard, semitones from the place's note");
    } else {
        const Spread s = spreadOf(m.pitch);
        std::printf("  %-62s %+7.0f [%+.0f..%+.0f]\n", "    first note heard, semitones from the place's note", s.median,
                    s.low, s.high);
    }
    std::printf("  %-62s %d/%d\n", "    heard from its first frame, with its own note", m.own,
                int(m.heard.size()) + m.missed);
    if (m.missed > 0)
        std::printf("  %-62s %d\n", "    the place's sound never heard", m.missed);
}

// Round after round through the media device: the first Play of the file
// just opened, Play/Restart while playing, Pause, Resume, a seek to a whole
// second while playing, Pause, Play/Restart while paused.
void run(const SoundSupport::Server &server, const QString &folder, int rounds)
{
    const QString path = folder + QStringLiteral("/rising.mid");
    if (!MidiSupport::write(path, risingNotes()))
        qFatal("cannot write %s", qPrintable(path));
    Reference reference;
    QString error;
    if (!reference.open(path, error)) {
        std::printf("cannot render the MIDI file: %s\n", qPrintable(error));
        return;
    }
    std::printf("a MIDI file with a 0.3 s note at every whole second, a semitone higher each second, through\n"
                "the media device into a null sink, heard from its monitor and found in the file rendered\n"
                "here from each place; %d rounds\n",
                rounds);
    QElapsedTimer clock;
    clock.start();
    Listener listener(server, clock);
    if (!listener.start()) {
        std::printf("parec did not start\n");
        return;
    }
    MediaDevice device;
    Figures figures;
    listen(listener, 500);
    for (int round = 0; round < rounds; ++round) {
        listener.clear();
        std::vector<Key> keys;
        auto key = [&](Kind kind, qint64 seconds) {
            keys.push_back({kind, clock.nsecsElapsed(), seconds * kRate});
            return keys.back();
        };
        // Where in a note each Pause comes, as heard.
        const int inNote = 50 + 10 * round;
        // The first Play of a file just opened, as opening a sound does.
        key(Kind::FirstPlay, 0);
        if (!device.open(path) || !device.play(true)) {
            std::printf("cannot play: %s\n", qPrintable(device.errorString()));
            return;
        }
        listen(listener, 1500 + 37 * round);
        // Play/Restart while playing.
        const Key restart = key(Kind::RestartPlaying, 0);
        device.seekToStart();
        device.play(true);
        listen(listener, 800);
        waitIntoNote(listener, reference, restart, inNote, 1500);
        key(Kind::Pause, -1);
        device.pause();
        listen(listener, 500);
        key(Kind::Resume, -1);
        device.resume();
        listen(listener, 900);
        // A seek to a whole second while playing, as a click or a key on
        // the slider does.
        const qint64 second = 5 + round;
        const Key seek = key(Kind::SeekPlaying, second);
        device.seek(second * 1000);
        device.play(true);
        listen(listener, 800);
        waitIntoNote(listener, reference, seek, inNote, 1500);
        key(Kind::Pause, -1);
        device.pause();
        listen(listener, 500);
        // Play/Restart while paused.
        key(Kind::RestartPaused, 0);
        device.seekToStart();
        device.play(true);
        listen(listener, 1000);
        device.stop();
        device.close();
        listen(listener, 400);
        measure(listener, reference, keys, figures);
    }

    std::printf("key to the place's first frame heard, median [min-max] (44100 frames a second):\n");
    printMove("the first Play of a file just opened", figures.firstPlay);
    printMove("Play/Restart while playing", figures.restartPlaying);
    printMove("Play/Restart while paused", figures.restartPaused);
    printMove("a seek to a whole second while playing", figures.seekPlaying);
    std::printf("Pause and Resume:\n");
    ProcessRun::printMs("Pause to the last frame heard", figures.pauseSilence);
    ProcessRun::printMs("Resume to sound", figures.resumeHeard);
    ProcessRun::printFrames("Resume: from the frame after the last heard (+ lost, - twice)", figures.resumeGap, kRate);
    if (figures.resumeUnmatched > 0)
        std::printf("  %-62s %d\n", "resumes whose sound is not the one that stopped", figures.resumeUnmatched);
}

} // namespace Heard

// Seeks far into a five-minute MIDI file while it plays, each landing inside
// notes that began before the place and sound on past it (a bass's notes of
// 1.9 s from every odd half second on), between a piano's short notes (at a
// quarter and three quarters of every second): the key to the first sound
// heard, and where that sound lies in the file rendered offline from the
// place (0 when it is the place's own first frames; the next piano note's
// place when the notes sounding at the place were not heard). Play/Restart
// to 0:00, where a note begins, is measured beside them. The places are taken in turn, round by
// round, each from a play of some moments.
namespace Seeks {

using Heard::kRate;
using Heard::kWindow;
using SoundSupport::Listener;

QByteArray fiveMinutes()
{
    // A short bass note at 0:00, so that Play/Restart has a sound at once.
    QList<MidiSupport::Note> notes = {{0, 400, 36, 100, 1, 33}};
    for (int t = 0; t < 300000; t += 500) {
        notes.append({t + 250, 200, 60 + (t / 500) % 24, 90, 0, 0});
        if (t % 2000 == 0)
            notes.append({t + 500, 1900, 36 + (t / 2000) % 12, 100, 1, 33});
    }
    return MidiSupport::midiFile(notes, 1);
}

struct Place
{
    const char *label;
    qint64 ms;
    std::vector<double> heard;  // key to the first sound heard, ms
    std::vector<double> into;   // where that sound lies from the place, ms
    int unmatched = 0;          // heard, but not the place's sound
};

// The first sound heard after the silence that follows the key at keyNs:
// its frame in the recording, or -1.
qint64 firstSound(const Listener &listener, qint64 keyNs)
{
    const float *rec = listener.samples();
    const auto silent = [rec](qint64 f, float below) {
        return std::fabs(rec[2 * f]) < below && std::fabs(rec[2 * f + 1]) < below;
    };
    qint64 f = std::max<qint64>(0, listener.frameHeardAt(keyNs));
    const qint64 until = std::min(listener.frames(), f + kRate * 2);
    for (qint64 quiet = 0; f < until && quiet < kRate / 200; ++f)
        quiet = silent(f, 1e-4f) ? quiet + 1 : 0;
    while (f < until && silent(f, 1e-3f))
        ++f;
    return f + kWindow < listener.frames() && f < until ? f : -1;
}

void run(const SoundSupport::Server &server, const QString &folder, int rounds)
{
    const QString path = folder + QStringLiteral("/five-minutes.mid");
    if (!MidiSupport::write(path, fiveMinutes()))
        qFatal("cannot write %s", qPrintable(path));
    Heard::Reference reference;
    QString error;
    if (!reference.open(path, error)) {
        std::printf("cannot render the MIDI file: %s\n", qPrintable(error));
        return;
    }
    std::printf("seeks while a five-minute MIDI file plays, into a bass note held across the place between a\n"
                "piano's notes, through the media device into a null sink, heard from its monitor; %d rounds\n",
                rounds);
    std::vector<Place> places = {{"Play/Restart to 0:00", 0, {}, {}, 0},
                                 {"a seek to 0:01", 1000, {}, {}, 0},
                                 {"a seek to 0:10", 10000, {}, {}, 0},
                                 {"a seek to 4:00", 240000, {}, {}, 0}};
    QElapsedTimer clock;
    clock.start();
    Listener listener(server, clock);
    if (!listener.start()) {
        std::printf("parec did not start\n");
        return;
    }
    MediaDevice device;
    Heard::listen(listener, 500);
    for (int round = 0; round < rounds; ++round) {
        if (!device.open(path) || !device.play(true)) {
            std::printf("cannot play: %s\n", qPrintable(device.errorString()));
            return;
        }
        Heard::listen(listener, 1200);
        for (size_t i = 0; i < places.size(); ++i) {
            Place &place = places[(i + size_t(round)) % places.size()];
            listener.clear();
            const qint64 keyNs = clock.nsecsElapsed();
            if (place.ms == 0)
                device.seekToStart();
            else
                device.seek(place.ms);
            device.play(true);
            Heard::listen(listener, 1000 + 37 * round);
            const qint64 first = firstSound(listener, keyNs);
            if (first < 0)
                continue;
            place.heard.push_back(Heard::ms(listener.heardAt(first) - keyNs));
            const Heard::Sound rec{listener.samples(), listener.frames()};
            const Heard::Sound ref = reference.from(place.ms * kRate / 1000);
            const std::optional<Heard::Match> at = Heard::find(ref, 0, kRate, rec, first, kWindow);
            if (at)
                place.into.push_back(double(at->frame) * 1000 / kRate);
            else
                ++place.unmatched;
        }
        device.stop();
        device.close();
        Heard::listen(listener, 300);
    }
    for (const Place &place : places) {
        std::printf("  %s:\n", place.label);
        ProcessRun::printMs("    key to the first sound heard", place.heard);
        ProcessRun::printMs("    where that sound lies from the place", place.into);
        if (place.unmatched > 0)
            std::printf("  %-62s %d\n", "    sounds heard that are not the place's", place.unmatched);
    }
}

} // namespace Seeks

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
    // The synthesizer alone going to places far into a five-minute file,
    // inside notes held across them, the places taken in turn.
    {
        const QString five = dir.filePath(QStringLiteral("five-minutes-alone.mid"));
        if (!MidiSupport::write(five, Seeks::fiveMinutes()))
            qFatal("cannot write %s", qPrintable(five));
        MidiRenderer renderer;
        QString error;
        if (!renderer.open(five, MidiRenderer::defaultSoundFont(), error))
            qFatal("%s", qPrintable(error));
        const qint64 placesMs[] = {1000, 10000, 240000};
        std::vector<double> times[3];
        std::vector<float> buffer(size_t(MidiRenderer::SampleRate) * 2);
        for (int round = 0; round < 3 * rounds; ++round) {
            const int which = round % 3;
            QElapsedTimer t;
            t.start();
            renderer.seek(placesMs[which] * MidiRenderer::SampleRate / 1000);
            renderer.render(buffer.data(), MidiRenderer::SampleRate / 20);
            times[which].push_back(msSince(t));
            renderer.render(buffer.data(), MidiRenderer::SampleRate / 2);
        }
        std::printf("the synthesizer going to a place of a five-minute file and rendering 50 ms there:\n");
        print("at 0:01", spreadOf(times[0]));
        print("at 0:10", spreadOf(times[1]));
        print("at 4:00", spreadOf(times[2]));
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
    Heard::run(server, dir.path(), rounds);
    Seeks::run(server, dir.path(), rounds);
    std::printf("load average after: %s\n", qPrintable(ProcessRun::loadAverage()));
    return 0;
}
