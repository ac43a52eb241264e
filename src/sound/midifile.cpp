#include "sound/midifile.h"

#include "core/base/messagetext.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// No MIDI file comes near this; anything bigger is not one.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;
constexpr quint32 kDefaultTempo = 500000;  // microseconds a quarter note: 120 bpm
// No tune lasts a day; a file that says so has its times wrong.
constexpr qint64 kLongest = qint64(24) * 3600 * 1000000;

quint32 bigEndian(const char *p, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(p[i]);
    return value;
}

quint32 littleEndian(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
           | quint32(quint8(p[3])) << 24;
}

// The Standard MIDI File inside a RIFF "RMID" file: its "data" chunk; the
// bytes themselves otherwise.
QByteArray midiBody(const QByteArray &bytes)
{
    if (!bytes.startsWith("RIFF") || bytes.size() < 12 || bytes.mid(8, 4) != "RMID")
        return bytes;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const qint64 size = littleEndian(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, qsizetype(qMin<qint64>(size, bytes.size() - at - 8)));
        at += 8 + size + (size & 1);
    }
    return QByteArray();
}

// One event as read from its track, in ticks.
struct TrackEvent
{
    qint64 tick = 0;
    MidiFile::Event event;
    // A tempo change (microseconds a quarter note) when not 0.
    quint32 tempo = 0;
    // The end of a track: it counts for the duration only.
    bool end = false;
};

class TrackReader
{
public:
    TrackReader(const char *data, qint64 size)
        : m_p(data)
        , m_end(data + size)
    {
    }

    // Reads the track's events into out (sysex bytes into sysex) until its
    // end, its last byte, or a byte that cannot be read; false when it
    // broke off before its end event, or when its ticks add up past what
    // any file holds.
    bool read(std::vector<TrackEvent> &out, std::vector<QByteArray> &sysex)
    {
        qint64 tick = 0;
        // The tick of the last whole event.
        qint64 read = 0;
        quint8 running = 0;
        while (m_p < m_end) {
            qint64 delta = 0;
            // No file is big enough to count this far; a sum that would
            // overflow breaks the track off.
            if (!readNumber(delta) || tick > std::numeric_limits<qint64>::max() - delta)
                break;
            tick += delta;
            if (m_p >= m_end)
                break;
            quint8 status = quint8(*m_p);
            if (status & 0x80) {
                ++m_p;
            } else if (running) {
                status = running;  // running status: the byte is the first data byte
            } else {
                break;
            }
            TrackEvent e;
            e.tick = tick;
            if (status < 0xF0) {
                running = status;
                const int kind = status & 0xF0;
                const int length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                if (m_end - m_p < length || (quint8(m_p[0]) & 0x80) || (length == 2 && (quint8(m_p[1]) & 0x80)))
                    break;
                e.event.status = status;
                e.event.data1 = quint8(m_p[0]);
                e.event.data2 = length == 2 ? quint8(m_p[1]) : 0;
                m_p += length;
                out.push_back(e);
                read = tick;
                continue;
            }
            if (status == 0xFF) {
                if (m_p >= m_end)
                    break;
                const quint8 type = quint8(*m_p++);
                qint64 length = 0;
                if (!readNumber(length) || length > m_end - m_p)
                    break;
                const char *data = m_p;
                m_p += length;
                if (type == 0x2F) {
                    e.end = true;
                    out.push_back(e);
                    return true;
                }
                if (type == 0x51 && length == 3) {
                    e.tempo = bigEndian(data, 3);
                    if (e.tempo > 0)
                        out.push_back(e);
                }
                read = tick;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                qint64 length = 0;
                if (!readNumber(length) || length > m_end - m_p)
                    break;
                // 0xF7 escapes bytes sent as they are; only whole messages
                // go to the synthesizer.
                if (status == 0xF0) {
                    QByteArray bytes(m_p, qsizetype(length));
                    if (bytes.endsWith('\xF7'))
                        bytes.chop(1);
                    e.event.status = 0xF0;
                    e.event.sysex = int(sysex.size());
                    sysex.push_back(bytes);
                    out.push_back(e);
                }
                m_p += length;
                read = tick;
                continue;
            }
            break;  // no other status belongs in a file
        }
        // A track that broke off ends where its last whole event was.
        TrackEvent e;
        e.tick = read;
        e.end = true;
        out.push_back(e);
        return false;
    }

private:
    // A variable-length number: at most four bytes of seven bits.
    bool readNumber(qint64 &value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_p >= m_end)
                return false;
            const quint8 byte = quint8(*m_p++);
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    const char *m_p;
    const char *m_end;
};

} // namespace

bool MidiFile::looksLikeMidi(const QByteArray &head)
{
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

bool MidiFile::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.exists()) {
        error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The file cannot be read: %1.").arg(MessageText::clause(file.errorString()));
        return false;
    }
    if (!looksLikeMidi(file.peek(12)) || file.size() > kLargestFile) {
        error = QStringLiteral("It is not a MIDI file.");
        return false;
    }
    return parse(file.readAll(), error);
}

bool MidiFile::parse(const QByteArray &bytes, QString &error)
{
    m_events.clear();
    m_sysex.clear();
    m_durationUs = 0;
    m_notes = 0;
    const QByteArray body = midiBody(bytes);
    if (!body.startsWith("MThd") || body.size() < 14) {
        error = QStringLiteral("It is not a MIDI file.");
        return false;
    }
    const qint64 headerSize = bigEndian(body.constData() + 4, 4);
    m_format = int(bigEndian(body.constData() + 8, 2));
    const quint32 division = bigEndian(body.constData() + 12, 2);
    if (headerSize < 6 || division == 0 || ((division & 0x8000) && (division & 0xFF) == 0)) {
        error = QStringLiteral("The MIDI file's header is damaged.");
        return false;
    }

    std::vector<TrackEvent> all;
    // Whether a track broke off or its chunk is shorter than it says: the
    // file is damaged, though what came before may still be played.
    bool broken = false;
    qint64 at = 8 + headerSize;
    while (at + 8 <= body.size()) {
        const qint64 claimed = bigEndian(body.constData() + at + 4, 4);
        const qint64 size = qMin<qint64>(claimed, body.size() - at - 8);
        if (body.mid(at, 4) == "MTrk") {
            std::vector<TrackEvent> track;
            if (!TrackReader(body.constData() + at + 8, size).read(track, m_sysex) || size < claimed)
                broken = true;
            all.insert(all.end(), track.begin(), track.end());
        }
        at += 8 + size;
    }
    // The tracks play together; at one tick, in the order of the tracks
    // (tempo changes are in the first).
    std::stable_sort(all.begin(), all.end(), [](const TrackEvent &a, const TrackEvent &b) { return a.tick < b.tick; });

    // Ticks to microseconds: by the tempo for a division in quarter notes,
    // by the frame rate for one in SMPTE frames.
    const bool smpte = division & 0x8000;
    double usPerTick = 0;
    if (smpte) {
        const int frames = -int(qint8(division >> 8));
        const double fps = frames == 29 ? 29.97 : frames;
        usPerTick = 1e6 / (fps * (division & 0xFF));
    } else {
        usPerTick = double(kDefaultTempo) / division;
    }
    const QString tooLong = QStringLiteral("The MIDI file's timing is damaged: it would last longer than a day.");
    qint64 lastTick = 0;
    double us = 0;
    for (const TrackEvent &e : all) {
        us += double(e.tick - lastTick) * usPerTick;
        lastTick = e.tick;
        // Told before the time is taken as a whole number, which a sum
        // this large would overflow.
        if (!(us <= double(kLongest))) {
            m_events.clear();
            m_sysex.clear();
            m_durationUs = 0;
            m_notes = 0;
            error = tooLong;
            return false;
        }
        const qint64 time = qint64(std::llround(us));
        m_durationUs = qMax(m_durationUs, time);
        if (e.tempo) {
            if (!smpte)
                usPerTick = double(e.tempo) / division;
            continue;
        }
        if (e.end)
            continue;
        Event event = e.event;
        event.us = time;
        if (event.isNoteOn())
            ++m_notes;
        m_events.push_back(event);
    }
    if (m_notes == 0) {
        error = broken ? QStringLiteral("The MIDI file is damaged: its tracks break off before any note can be read.")
                       : QStringLiteral("The MIDI file holds no notes.");
        return false;
    }
    return true;
}
