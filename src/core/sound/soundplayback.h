#pragma once

#include <QString>

#include <functional>

class QObject;

// What a sound file holds, as its header tells.
struct SoundFormat
{
    int sampleRate = 0;
    int channels = 0;
    // Bits of one stored sample (8, 16, 24, 32 or 64); 16 for compressed
    // encodings, which decode to at least that depth.
    int bitsPerSample = 0;
    qint64 frames = 0;
    // Bytes of sound per second: the stored rate for plain samples, the
    // file's average for compressed ones.
    qint64 bytesPerSecond = 0;
    // The container's name, as libsndfile gives it ("WAV (Microsoft)").
    QString containerName;

    // The length in milliseconds, rounded to the nearest.
    qint64 lengthMs() const { return sampleRate <= 0 ? 0 : (frames * 1000 + sampleRate / 2) / sampleRate; }
};

// The playing side of the media device: one sound file open, fed to the
// desktop's sound output. It is built as a library of its own
// (libkantrel_sound, with libpulse, libsndfile and FluidSynth), which the program
// loads when it first plays rather than at its start. It lives in a thread
// of its own: every call but create() is made in that thread.
class SoundPlayback
{
public:
    enum class Mode { Closed, Stopped, Playing, Paused };
    // What a file is opened as: a sound file read as it is, or a MIDI file
    // rendered by a synthesizer.
    enum class Source { SoundFile, Midi };

    virtual ~SoundPlayback() = default;

    // The object that lives in the playing thread.
    virtual QObject *object() = 0;

    virtual bool open(const QString &path, Source source, QString &error) = 0;
    virtual void close() = 0;
    // Plays from the current position. session names this play in the
    // end notice. Fails with a sentence in error when no sound output can
    // be opened (no sound server, no output device, a format it refuses).
    virtual bool play(quint64 session, QString &error) = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    // Stops playing and keeps the position.
    virtual bool stop() = 0;
    // Stops playing and moves to ms (clamped to the sound's length).
    virtual bool seek(qint64 ms) = 0;
    // While looping, a play that reaches the end of the sound goes on from
    // its start without a break, and no end is told. Switching it off lets
    // the pass being heard end the play. It holds for every file opened.
    virtual void setLooping(bool on) = 0;

    virtual Mode mode() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 length() const = 0;
    virtual SoundFormat format() const = 0;
    virtual QString path() const = 0;
    // The name and version of what gives the open file's sound: the
    // library that reads sound files, or the synthesizer of a MIDI file.
    virtual QString productName() const = 0;

    // Called in the playing thread when a play reached the end of the sound
    // and everything was heard.
    virtual void setEndHandler(std::function<void(quint64 session)> handler) = 0;

    // A new playback from the sound library, loaded at the first call; null,
    // with a sentence in error, when the library cannot be loaded.
    static SoundPlayback *create(QString &error);
};
