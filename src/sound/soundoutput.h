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
class SoundOutput : public QObject, public SoundPlayback
{
    Q_OBJECT
public:
    explicit SoundOutput(QObject *parent = nullptr);
    ~SoundOutput() override;

    QObject *object() override { return this; }
    bool open(const QString &path, QString &error) override;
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
    QString libraryVersion() const override { return SoundFileReader::libraryVersion(); }
    void setEndHandler(std::function<void(quint64 session)> handler) override { m_endHandler = std::move(handler); }

    // How much sound the sink holds ahead of what is heard.
    static constexpr int BufferMs = 500;

private:
    void releaseSink();
    void reachedEnd(quint64 session);
    void handleSinkState();
    void checkDrained();
    void checkLoopEnd();
    void finishPlay();
    // The sound heard since the play began, counted from the file's start
    // (passes gone round included), and the length of one pass.
    qint64 heardUs() const;
    qint64 passUs() const;

    // Children, so that they move to the output's thread with it.
    SoundFileReader m_reader{this};
    QAudioSink *m_sink = nullptr;
    Mode m_mode = Mode::Closed;
    qint64 m_startMs = 0;    // position at which the sink started
    qint64 m_stoppedMs = 0;  // position while no sink plays
    quint64 m_session = 0;
    std::function<void(quint64)> m_endHandler;
    QTimer m_drainTimer{this};
    qint64 m_lastDrainPosition = -1;
    bool m_looping = false;
    // When looping was switched off after the reader had already gone round
    // to the start: the pass being heard then, which ends the play; -1
    // otherwise.
    qint64 m_endPass = -1;
    QTimer m_loopEndTimer{this};
};
