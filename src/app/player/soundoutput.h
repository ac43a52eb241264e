#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "core/sound/soundfilereader.h"

class QAudioSink;

// The playing side of the media device. It lives in a thread of its own, so
// a sound keeps playing while the window's thread is busy; the media device
// calls it there and waits for each call. It keeps one sound file open,
// feeds it to an audio sink and reports the end of a play.
class SoundOutput : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Closed, Stopped, Playing, Paused };

    explicit SoundOutput(QObject *parent = nullptr);
    ~SoundOutput() override;

    bool open(const QString &path, QString &error);
    void close();
    // Plays from the current position. session names this play in the
    // end notice. Fails with a sentence in error when no sound output can
    // be opened (no sound server, no output device, a format it refuses).
    bool play(quint64 session, QString &error);
    bool pause();
    bool resume();
    // Stops playing and keeps the position.
    bool stop();
    // Stops playing and moves to ms (clamped to the sound's length).
    bool seek(qint64 ms);

    Mode mode() const { return m_mode; }
    qint64 position() const;
    qint64 length() const { return m_reader.format().lengthMs(); }
    SoundFormat format() const { return m_reader.format(); }
    QString path() const { return m_reader.path(); }

signals:
    // A play reached the end of the sound and everything was heard.
    void reachedEnd(quint64 session);

private:
    void releaseSink();
    void handleSinkState();
    void checkDrained();

    // Children, so that they move to the output's thread with it.
    SoundFileReader m_reader{this};
    QAudioSink *m_sink = nullptr;
    Mode m_mode = Mode::Closed;
    qint64 m_startMs = 0;    // position at which the sink started
    qint64 m_stoppedMs = 0;  // position while no sink plays
    quint64 m_session = 0;
    QTimer m_drainTimer{this};
    qint64 m_lastDrainPosition = -1;
};
