#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <vector>

class PulseConnection;
class QIODevice;
struct pa_stream;

// One stream of sound to the sound server's default output (PulseAudio, or
// PipeWire through its PulseAudio service), fed from a device by the thread
// the sink lives in, as fast as the server asks for more.
//
// The server keeps a long queue of the stream (a sound player's, of
// seconds), so a feeding thread that gets no time for a while is not heard,
// while its output renders only a few hundredths of a second ahead of what
// is heard, so that holding the stream (suspend()) or dropping it (stop())
// is heard at once: what the server holds of the stream is held or dropped
// with it.
class PulseSink : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Stopped,
        // Fed, with more to come.
        Active,
        // The source gave all it had, and all of it was played.
        Idle,
        Suspended,
    };

    // A sink of float samples; queueMs is the queue the server keeps,
    // requestMs how far ahead of what is heard its output renders and how
    // much is fed at the least.
    PulseSink(int sampleRate, int channels, int queueMs, int requestMs, QObject *parent = nullptr);
    ~PulseSink() override;

    // Connects the stream and feeds it from source, which gives whole frames
    // of interleaved floats. False, with a sentence in error, when there is
    // no sound server or it refuses the stream.
    bool start(QIODevice *source, QString &error);
    // Holds the stream, silent at once, with what the server has of it; the
    // time heard stays where it was.
    void suspend();
    // Drops the stream and all the server has of it.
    void stop();

    State state() const { return m_state; }
    // The time of the stream heard so far.
    qint64 heardUSecs() const;

signals:
    void stateChanged();

private:
    void feed();
    void postFeed();
    void setState(State state);
    void failed();
    void started();
    void ranDry();
    void askTime();

    int m_sampleRate;
    int m_channels;
    int m_queueMs;
    int m_requestMs;
    // The connection to the server the stream was made on.
    PulseConnection *m_connection = nullptr;
    pa_stream *m_stream = nullptr;
    QIODevice *m_source = nullptr;
    State m_state = State::Stopped;
    bool m_triggered = false;
    // The server plays the stream: until it says so (at the start, and after
    // the stream ran dry) it is given what starts it and no more. Every
    // write to a stream that waits to start has the server take back what
    // its output rendered ahead, and an output that cannot take back as
    // much as it is asked to (a null sink's monitor) loses the stream's
    // first moments when asked many times over.
    bool m_playing = false;
    size_t m_startBytes = 0;
    size_t m_fedWhileWaiting = 0;
    std::vector<char> m_buffer;
    mutable qint64 m_heardUSecs = 0;
    QElapsedTimer m_timeAsked;
    // A feed was asked for by the server and has not run yet.
    std::atomic<bool> m_feedPosted{false};
    // Feeds now and then whatever the server asks, in case a request was
    // missed.
    QTimer m_feedTimer{this};

    static void streamWrite(pa_stream *stream, size_t bytes, void *sink);
};
