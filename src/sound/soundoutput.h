#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "sound/soundfilereader.h"

#include <functional>

class QAudioSink;

// The playing side of the media device. It lives in a thread of its own, so
// a sound keeps playing while the window's thread is busy; the media device
// calls it there and waits for each call. It keeps one sound file open,
// feeds it to an audio sink and reports the end of a play. A looping play
// is one long stream: the reader goes round to the file's start itself, so
// the sink never runs dry between passes.
//
// Once started, the sink is kept while the sound moves: pausing silences
// the reader where it stands and resuming lets it go on from that frame,
// and a seek while playing or paused holds the sink silent until the next
// play goes on from the new place. So nothing the sink holds is thrown
// away (nothing skipped, nothing heard twice), and no new sink has to
// start up (no gap). A sink held after a seek that no play follows is let
// go after a moment.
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

    // How much sound the sink holds ahead of what is heard: also how long a
    // pause, a resume or a seek takes to be heard.
    static constexpr int BufferMs = 500;

private:
    bool startSink(QString &error);
    void releaseSink();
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
    QAudioSink *m_sink = nullptr;
    Mode m_mode = Mode::Closed;
    // The position while not playing or paused; with a sink held after a
    // seek, the place the next play goes on from.
    qint64 m_stoppedMs = 0;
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
    QTimer m_holdTimer{this};
};
