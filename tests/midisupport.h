#pragma once
// MIDI files written by the tests: a few notes as a format 0 file (one
// track) or a format 1 file (a tempo track, then a track for each channel),
// with a tempo at which one tick lasts one millisecond.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

namespace MidiSupport {

struct Note
{
    int startMs = 0;
    int lengthMs = 0;
    int key = 60;
    int velocity = 100;
    int channel = 0;
    int program = 0;  // General MIDI program, sent before the channel's first note
};

// 480 ticks a quarter note at 480 000 microseconds a quarter note.
constexpr int kTicksPerQuarter = 480;
constexpr int kTempo = 480000;

inline QByteArray number(quint32 value)
{
    QByteArray bytes(1, char(value & 0x7F));
    while (value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

inline QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

inline QByteArray chunk(const char *type, const QByteArray &body)
{
    return QByteArray(type, 4) + bigEndian(quint32(body.size()), 4) + body;
}

struct TimedBytes
{
    int ms = 0;
    int order = 0;  // at one time: programs, then note offs, then note ons
    QByteArray bytes;
};

// A track of the notes (of one channel, or of all when channel is -1),
// with a tempo change first when withTempo, ending endMs after its start
// (or at its last note off).
inline QByteArray track(const QList<Note> &notes, int channel, bool withTempo, int endMs)
{
    QList<TimedBytes> events;
    QList<int> programmed;
    for (const Note &n : notes) {
        if (channel >= 0 && n.channel != channel)
            continue;
        if (!programmed.contains(n.channel)) {
            programmed << n.channel;
            events.append({0, 0, QByteArray(1, char(0xC0 | n.channel)) + char(n.program)});
        }
        events.append({n.startMs, 2, QByteArray(1, char(0x90 | n.channel)) + char(n.key) + char(n.velocity)});
        events.append({n.startMs + n.lengthMs, 1, QByteArray(1, char(0x80 | n.channel)) + char(n.key) + char(0)});
        endMs = std::max(endMs, n.startMs + n.lengthMs);
    }
    std::stable_sort(events.begin(), events.end(), [](const TimedBytes &a, const TimedBytes &b) {
        return a.ms != b.ms ? a.ms < b.ms : a.order < b.order;
    });
    QByteArray body;
    int at = 0;
    if (withTempo)
        body += number(0) + QByteArray("\xFF\x51\x03", 3) + bigEndian(kTempo, 3);
    for (const TimedBytes &e : events) {
        body += number(quint32(e.ms - at)) + e.bytes;
        at = e.ms;
    }
    body += number(quint32(std::max(0, endMs - at))) + QByteArray("\xFF\x2F\x00", 3);
    return chunk("MTrk", body);
}

// The bytes of a MIDI file of the notes, format 0 or 1.
inline QByteArray midiFile(const QList<Note> &notes, int format, int endMs = 0)
{
    QList<int> channels;
    for (const Note &n : notes) {
        if (!channels.contains(n.channel))
            channels << n.channel;
    }
    QByteArray tracks;
    int count = 1;
    if (format == 0) {
        tracks = track(notes, -1, true, endMs);
    } else {
        tracks = track({}, -1, true, endMs);
        for (const int channel : std::as_const(channels))
            tracks += track(notes, channel, false, endMs);
        count += int(channels.size());
    }
    const QByteArray header = bigEndian(quint32(format), 2) + bigEndian(quint32(count), 2)
                              + bigEndian(kTicksPerQuarter, 2);
    return chunk("MThd", header) + tracks;
}

// A message sent at a time (ms from the start); at one time, in the order given.
struct Message
{
    int ms = 0;
    QByteArray bytes;
};

inline Message noteOn(int ms, int key, int channel = 0, int velocity = 100)
{
    return {ms, QByteArray(1, char(0x90 | channel)) + char(key) + char(velocity)};
}
inline Message noteOff(int ms, int key, int channel = 0)
{
    return {ms, QByteArray(1, char(0x80 | channel)) + char(key) + char(0)};
}
inline Message controller(int ms, int number, int value, int channel = 0)
{
    return {ms, QByteArray(1, char(0xB0 | channel)) + char(number) + char(value)};
}
inline Message program(int ms, int number, int channel = 0)
{
    return {ms, QByteArray(1, char(0xC0 | channel)) + char(number)};
}
inline Message pitchBend(int ms, int value, int channel = 0)
{
    return {ms, QByteArray(1, char(0xE0 | channel)) + char(value & 0x7F) + char((value >> 7) & 0x7F)};
}

// A format 0 file of the messages, ending at endMs (or its last message).
inline QByteArray messagesFile(QList<Message> messages, int endMs = 0)
{
    std::stable_sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) { return a.ms < b.ms; });
    QByteArray body = number(0) + QByteArray("\xFF\x51\x03", 3) + bigEndian(kTempo, 3);
    int at = 0;
    for (const Message &m : std::as_const(messages)) {
        body += number(quint32(m.ms - at)) + m.bytes;
        at = m.ms;
    }
    body += number(quint32(std::max(0, endMs - at))) + QByteArray("\xFF\x2F\x00", 3);
    const QByteArray header = bigEndian(0, 2) + bigEndian(1, 2) + bigEndian(kTicksPerQuarter, 2);
    return chunk("MThd", header) + chunk("MTrk", body);
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A few notes of a piano and a string ensemble on two channels, about
// three seconds in all.
inline QList<Note> fewNotes()
{
    return {
        {0, 600, 60, 100, 0, 0},     {600, 600, 64, 100, 0, 0},    {1200, 600, 67, 100, 0, 0},
        {1800, 1000, 72, 100, 0, 0}, {0, 2800, 48, 90, 1, 48},
    };
}

} // namespace MidiSupport
