#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "sound/soundfilereader.h"

#include <functional>

class PulseSink;

// The playing side of the media device. It lives in a thread of its own, so
// a sound keeps playing while the window's thread is busy; the media device
// calls it there and waits for each call. That thread feeds the sound server
// with a sound player's priority where the system allows it (see open()). It keeps one sound file open,
// feeds it to an audio sink and reports the end of a play. A looping play
// is one long stream: the reader goes round to the file's start itself, so
// the sink never runs dry between passes.
//
// Every move of the sound is heard at once: a pause has the sound server
// hold the sink's stream, silent at once, and a resume starts a new sink
// that goes on from the frame after the last one heard (what the held one
// was given past it is given again, then what followed: nothing is sought,
// so a synthesizer's held notes sound on); a seek, from a play, a pause or
// a stop, silences the sink with what it holds of the old place, and the
// next play starts a new sink whose first frame is the new place's. The
// silenced sink stays a moment, until the new one is heard, so that the
// sound server's output keeps running in between (a null sink left with no
// stream falls asleep for up to seconds, and its first moments after are
// lost); the new stream begins with as much silence as the server renders
// ahead, so that the place is heard from its first frame.
class SoundOutput : public QObject, public SoundPlayback
{
    Q_OBJECT
public:
    explicit SoundOutput(QObject *parent = nullptr);
    ~SoundOutput() override;

    QObject *object() override { return this; }
    bool open(const QString &path, Source source, QString &error) override;
    void close() override;
    bool play(quint64 session, QString &error) override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool seek(qint64 ms) override;
    void setLooping(bool on) override;

    Mode mode() const override { return m_mode; }
    qint64 position() const override;
    qint64 length() const override { return m_reader.format().lengthMs(); }
    SoundFormat format() const override { return m_reader.format(); }
    QString path() const override { return m_reader.path(); }
    QString productName() const override { return m_reader.productName(); }
    void setEndHandler(std::function<void(quint64 session)> handler) override { m_endHandler = std::move(handler); }

    // Raises the calling thread to the priority a sound player's feeding
    // thread has: the real-time round-robin class, below the sound server's
    // own threads, where the system allows it, or else the highest nice it
    // allows up to -11; as it was where neither is allowed. True when it was
    // raised.
    static bool raiseFeedingPriority();

    // How much sound the sink holds ahead of what is heard: what a sound
    // player asks of the sound server, so that seconds in which a busy
    // machine keeps this thread from running are not heard. Nothing waits
    // for it to be heard: a pause holds the sink's stream and a move drops
    // it, with all it holds.
    static constexpr int BufferMs = 2000;
    // The silence given after the end of the file, so that what a sink
    // holds back at the end is silence and the file is heard to its last
    // frame.
    static constexpr int EndSilenceMs = 120;
    // How far ahead of what is heard the sound server's output renders the
    // sink's stream, which a pause or a move cannot take back on every
    // output, and the least the sink is fed at a time.
    static constexpr int RequestMs = 25;
    // How long a silenced sink is kept once the next one has started: about
    // as long as a new sink takes to be heard.
    static constexpr int HandOverMs = 120;
    // The silence every new sink begins with: what a sound server whose
    // output runs renders ahead of what is heard for such a sink.
    static constexpr int LeadMs = 60;

private:
    // A new sink, fed from the file's frame, or, with resumeHeard, from
    // where the old sink's stream was heard up to.
    bool startSink(qint64 frame, QString &error, qint64 resumeHeard = -1);
    // Lets the sink go, and the one retired before it.
    void releaseSink();
    // Silences the sink at once and keeps it a moment, so that the sound
    // server's output keeps running until the next sink starts (a null
    // sink left with no stream falls asleep for up to seconds).
    void retireSink();
    void releaseRetired();
    void dropSink(PulseSink *sink);
    void reachedEnd(quint64 session);
    void handleSinkState();
    void checkDrained();
    void checkLoopEnd();
    void finishPlay();
    // The frames of the sink's stream heard so far.
    qint64 heardFrames() const;
    qint64 frameOfMs(qint64 ms) const;

    // Children, so that they move to the output's thread with it.
    SoundFileReader m_reader{this};
    // Made in the output's thread, and no child: see releaseSink().
    PulseSink *m_sink = nullptr;
    QElapsedTimer m_sinkStarted;
    PulseSink *m_retired = nullptr;
    QTimer m_retiredTimer{this};
    Mode m_mode = Mode::Closed;
    // The position while not playing or paused: the place the next play
    // starts from.
    qint64 m_stoppedMs = 0;
    // While paused, the frames of the sink's stream heard before it paused,
    // and the frame of the file last heard.
    qint64 m_pausedFrames = -1;
    qint64 m_pausedFileFrame = 0;
    quint64 m_session = 0;
    std::function<void(quint64)> m_endHandler;
    QTimer m_drainTimer{this};
    qint64 m_lastDrainFrame = -1;
    int m_stalledTicks = 0;
    bool m_looping = false;
    // When looping was switched off after the reader had already gone round
    // to the start: the frame of the stream where the pass being heard
    // ends, which ends the play; -1 otherwise.
    qint64 m_endFrame = -1;
    QTimer m_loopEndTimer{this};
    bool m_priorityRaised = false;
};
