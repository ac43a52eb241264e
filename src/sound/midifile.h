#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A Standard MIDI File (format 0, 1 or 2; also inside a RIFF "RMID" file)
// read into one list of events in the order they sound, each with its time
// in microseconds from the start, the tempo changes applied. Meta events
// other than the end of a track are dropped; system-exclusive messages are
// kept. A track that breaks off or holds a byte that cannot be read ends
// where it broke; a file that is not MIDI at all, whose timing would last
// longer than a day, or that holds no note is refused with a sentence
// saying why (damaged, when a track broke off before any note was read).
class MidiFile
{
public:
    struct Event
    {
        qint64 us = 0;
        // The channel message's status byte (0x80 to 0xEF), or 0xF0 for a
        // system-exclusive message whose bytes are in sysex.
        quint8 status = 0;
        quint8 data1 = 0;
        quint8 data2 = 0;
        // An index into sysex() for 0xF0; -1 otherwise.
        int sysex = -1;

        int channel() const { return status & 0x0F; }
        int kind() const { return status & 0xF0; }
        bool isNoteOn() const { return kind() == 0x90 && data2 > 0; }
        bool isNoteOff() const { return kind() == 0x80 || (kind() == 0x90 && data2 == 0); }
    };

    // Reads the file; false, with a sentence in error, when it cannot be
    // read, is no MIDI file or holds no note.
    bool load(const QString &path, QString &error);
    bool parse(const QByteArray &bytes, QString &error);

    const std::vector<Event> &events() const { return m_events; }
    const std::vector<QByteArray> &sysex() const { return m_sysex; }
    // The time of the last event, the ends of the tracks included.
    qint64 durationUs() const { return m_durationUs; }
    int format() const { return m_format; }
    int noteCount() const { return m_notes; }

    // Whether the bytes begin as a MIDI file does (the "MThd" header, or a
    // RIFF "RMID" file).
    static bool looksLikeMidi(const QByteArray &head);

private:
    std::vector<Event> m_events;
    std::vector<QByteArray> m_sysex;
    qint64 m_durationUs = 0;
    int m_format = 0;
    int m_notes = 0;
};
