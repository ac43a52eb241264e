#pragma once

#include "sound/midifile.h"

#include <QString>

#include <vector>

struct LoadedSynth;

// A MIDI file rendered by the FluidSynth synthesizer with a General MIDI
// soundfont, as stereo 32-bit float samples at 44100 Hz, rendered as they
// are read: so the first sound and the sound after a seek cost only the
// few milliseconds their own frames take. The sound lasts from the start to
// the file's last event and then a tail in which the last notes die away:
// it ends where the synthesizer falls silent, and at most TailMs after the
// last event (faded out over its end then, so nothing is cut off short).
class MidiRenderer
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;
    // The longest tail after the file's last event: the release of the
    // last notes and the synthesizer's reverb.
    static constexpr int TailMs = 1500;
    // The level (of full scale) below which the synthesizer counts as silent.
    static constexpr float SilentLevel = 0.001f;

    MidiRenderer();
    ~MidiRenderer();
    MidiRenderer(const MidiRenderer &) = delete;
    MidiRenderer &operator=(const MidiRenderer &) = delete;

    // Reads the MIDI file and loads the soundfont; false, with a sentence
    // in error, when the file is no MIDI file or holds no note, or when the
    // soundfont is missing or cannot be read.
    bool open(const QString &path, const QString &soundFont, QString &error);
    void close();
    bool isOpen() const { return m_synth != nullptr; }

    qint64 frames() const { return m_frames; }
    qint64 framePosition() const { return m_frame; }
    // Goes to frame (clamped to 0..frames()): the synthesizer starts again
    // silent, with every setting the file made before that place (programs,
    // controllers, pitch bends, system-exclusive messages) and the notes
    // still sounding there, which sound from their attack at once; nothing
    // before the place is rendered, so a seek costs the same anywhere.
    bool seek(qint64 frame);
    // Renders up to frames frames into out (interleaved); fewer at the end.
    qint64 render(float *out, qint64 frames);

    // The soundfont the program plays MIDI files with.
    static QString defaultSoundFont();
    // The synthesizer's name and version ("FluidSynth 2.3.1").
    static QString synthesizerName();

private:
    void send(const MidiFile::Event &event);
    // The synthesizer silent and as it starts, ready to render from frame.
    void restart(qint64 frame);
    // Renders without the fade at the end.
    qint64 renderPlain(float *out, qint64 frames);
    // The frame after the last one that sounds in the tail after lastFrame
    // (rendered from a little before the notes still sounding there); at
    // most the longest tail.
    qint64 measureEnd(qint64 lastFrame);
    qint64 frameOf(qint64 us) const { return us * SampleRate / 1000000; }

    MidiFile m_file;
    std::vector<qint64> m_eventFrames;
    LoadedSynth *m_synth = nullptr;
    qint64 m_frames = 0;
    // The frames at the end that are faded out: none when the tail ends
    // in silence by itself.
    qint64 m_fadeFrames = 0;
    qint64 m_frame = 0;
    size_t m_next = 0;
};
