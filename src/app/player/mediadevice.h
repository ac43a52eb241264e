#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;
class SoundPlayback;

// The program's media device: one sound file open at a time, played to the
// desktop's sound server. Commands act at once and report failure through
// their result, error() and errorString(); queries on a closed device give
// 0 or an empty text. A play started with the end notice armed emits
// playFinished() when the sound has played to its end; pausing, resuming
// and seeking keep the notice armed, while stopping, closing and opening
// another file disarm it, so a late end of an earlier play never arrives.
//
// The sound plays in a thread of its own, started at the first opening, so
// it goes on while this thread is busy; the sound library (SoundPlayback) is
// loaded then too.
class MediaDevice : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Closed, Stopped, Playing, Paused };
    enum class Error {
        None,
        // No device type handles the file's extension: the caller may
        // name a type itself.
        UnknownType,
        // The file is missing or not a sound file the type can read.
        CannotOpen,
        NotOpen,
        // No sound output: no sound server, or it refuses the sound.
        OutputUnavailable,
    };

    explicit MediaDevice(QObject *parent = nullptr);
    ~MediaDevice() override;

    // The device types, numbered from 1, and the one that handles a file
    // by its extension (empty when none does): "soundfile" for what
    // libsndfile reads, "sequencer" for MIDI files, which a synthesizer
    // renders and which report no sample rate, sample size, channels or
    // byte rate.
    static int typeCount();
    static QString typeName(int number);
    static QString typeForFile(const QString &path);

    // Closes what is open, then opens path with the type its extension
    // names, or with the given type, which reads any file it can whatever
    // its extension.
    bool open(const QString &path);
    bool open(const QString &path, const QString &type);
    void close();

    // Plays from the current position; notify arms the end notice (an
    // armed notice stays armed when notify is false).
    bool play(bool notify);
    bool pause();
    bool resume();
    bool stop();
    // Seeking stops playing; the position is clamped to the length.
    bool seek(qint64 ms);
    bool seekToStart() { return seek(0); }
    // While looping, a sound that plays to its end goes on from its start at
    // once, with no break and no end notice; switching it off lets the pass
    // being heard end the play. Off at first; it holds for every file.
    void setLooping(bool on);
    bool isLooping() const { return m_looping; }

    Mode mode() const;
    qint64 position() const;
    qint64 length() const;
    int sampleRate() const;
    int bitsPerSample() const;
    int channels() const;
    qint64 bytesPerSecond() const;
    // The open file's path and the device type's product name (the
    // synthesizer's name and version for a MIDI file).
    QString file() const;
    QString product() const;

    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }

signals:
    void playFinished();

private:
    bool startOutput(QString &error);
    bool fail(Error error, const QString &text);
    bool isSequencer() const;
    void handleEnd(quint64 session);
    template<typename T> T call(const std::function<T(SoundPlayback &)> &f) const;

    QThread *m_thread = nullptr;
    SoundPlayback *m_output = nullptr;
    QString m_type;
    bool m_armed = false;
    bool m_looping = false;
    quint64 m_session = 0;
    Error m_error = Error::None;
    QString m_errorString;
};
