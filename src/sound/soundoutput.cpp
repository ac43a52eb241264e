#include "sound/soundoutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

SoundOutput::SoundOutput(QObject *parent)
    : QObject(parent)
{
    m_drainTimer.setInterval(100);
    connect(&m_drainTimer, &QTimer::timeout, this, &SoundOutput::checkDrained);
    m_loopEndTimer.setSingleShot(true);
    m_loopEndTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_loopEndTimer, &QTimer::timeout, this, &SoundOutput::checkLoopEnd);
}

SoundOutput::~SoundOutput()
{
    close();
}

bool SoundOutput::open(const QString &path, QString &error)
{
    close();
    if (!m_reader.openFile(path, error))
        return false;
    m_mode = Mode::Stopped;
    m_startMs = m_stoppedMs = 0;
    return true;
}

void SoundOutput::close()
{
    releaseSink();
    m_reader.closeFile();
    m_mode = Mode::Closed;
    m_startMs = m_stoppedMs = 0;
}

void SoundOutput::reachedEnd(quint64 session)
{
    if (m_endHandler)
        m_endHandler(session);
}

void SoundOutput::releaseSink()
{
    if (!m_sink)
        return;
    m_drainTimer.stop();
    m_loopEndTimer.stop();
    m_endPass = -1;
    QAudioSink *sink = m_sink;
    m_sink = nullptr;
    sink->disconnect(this);
    sink->stop();
    // The sink may be the sender of the signal being handled.
    sink->deleteLater();
}

bool SoundOutput::play(quint64 session, QString &error)
{
    if (m_mode == Mode::Closed) {
        error = QStringLiteral("No sound file is open.");
        return false;
    }
    m_session = session;
    if (m_mode == Mode::Playing)
        return true;
    if (m_mode == Mode::Paused)
        return resume();

    const SoundFormat format = m_reader.format();
    if (m_stoppedMs >= format.lengthMs()) {
        // Nothing left to hear: the play ends at once (after a moment, so
        // that a sound of no length in loop mode cannot spin).
        QTimer::singleShot(20, this, [this, session] { reachedEnd(session); });
        return true;
    }

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        error = QStringLiteral("There is no sound output: no sound server (PulseAudio or PipeWire) "
                               "is running, or it offers no output device.");
        return false;
    }
    QAudioFormat audio;
    audio.setSampleRate(format.sampleRate);
    audio.setChannelCount(format.channels);
    audio.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(audio)) {
        error = QStringLiteral("The sound output \"%1\" cannot play %2 channels at %3 Hz.")
                    .arg(device.description())
                    .arg(format.channels)
                    .arg(format.sampleRate);
        return false;
    }
    m_reader.seekFrame(m_stoppedMs * format.sampleRate / 1000);
    m_reader.setLooping(m_looping);
    m_reader.resetWrapCount();
    m_sink = new QAudioSink(device, audio, this);
    // Enough to ride out a busy moment of this thread, and far smaller than
    // the server's default of seconds, so what was read ahead is soon heard.
    m_sink->setBufferSize(qsizetype(format.sampleRate) * format.channels * qsizetype(sizeof(float)) * BufferMs / 1000);
    connect(m_sink, &QAudioSink::stateChanged, this, &SoundOutput::handleSinkState);
    m_startMs = m_stoppedMs;
    m_sink->start(&m_reader);
    if (m_sink->error() == QAudio::OpenError || m_sink->state() == QAudio::StoppedState) {
        releaseSink();
        error = QStringLiteral("The sound output \"%1\" could not be opened: is the sound server running?")
                    .arg(device.description());
        return false;
    }
    m_mode = Mode::Playing;
    return true;
}

bool SoundOutput::pause()
{
    if (m_mode != Mode::Playing || !m_sink)
        return false;
    m_sink->suspend();
    m_loopEndTimer.stop();
    m_mode = Mode::Paused;
    return true;
}

bool SoundOutput::resume()
{
    if (m_mode != Mode::Paused || !m_sink)
        return false;
    m_sink->resume();
    m_mode = Mode::Playing;
    checkLoopEnd();
    return true;
}

bool SoundOutput::stop()
{
    if (m_mode == Mode::Closed)
        return false;
    m_stoppedMs = position();
    releaseSink();
    m_mode = Mode::Stopped;
    return true;
}

bool SoundOutput::seek(qint64 ms)
{
    if (m_mode == Mode::Closed)
        return false;
    releaseSink();
    m_stoppedMs = qBound<qint64>(0, ms, length());
    m_reader.seekFrame(m_stoppedMs * m_reader.format().sampleRate / 1000);
    m_mode = Mode::Stopped;
    return true;
}

void SoundOutput::setLooping(bool on)
{
    m_looping = on;
    m_reader.setLooping(on);
    if (on) {
        m_loopEndTimer.stop();
        m_endPass = -1;
        return;
    }
    if (!m_sink || m_endPass >= 0)
        return;
    // The reader may have gone round already, with the start of the next
    // pass in the sink: the play ends where the pass being heard ends.
    const qint64 pass = passUs();
    const qint64 heardPasses = pass > 0 ? heardUs() / pass : 0;
    if (m_reader.wrapCount() > heardPasses) {
        m_endPass = heardPasses;
        checkLoopEnd();
    }
}

qint64 SoundOutput::heardUs() const
{
    return m_sink ? m_startMs * 1000 + m_sink->processedUSecs() : m_stoppedMs * 1000;
}

qint64 SoundOutput::passUs() const
{
    const SoundFormat format = m_reader.format();
    return format.sampleRate > 0 ? format.frames * 1000000 / format.sampleRate : 0;
}

qint64 SoundOutput::position() const
{
    if (!m_sink)
        return m_stoppedMs;
    const qint64 heard = heardUs();
    const qint64 pass = passUs();
    qint64 passes = 0;
    if (pass > 0) {
        passes = qMin(m_reader.wrapCount(), heard / pass);
        if (m_endPass >= 0)
            passes = qMin(passes, m_endPass);
    }
    return qMin((heard - passes * pass) / 1000, length());
}

void SoundOutput::checkLoopEnd()
{
    if (m_endPass < 0 || !m_sink || m_mode != Mode::Playing)
        return;
    const qint64 left = (m_endPass + 1) * passUs() - heardUs();
    if (left > 0) {
        m_loopEndTimer.start(int(qMin<qint64>((left + 999) / 1000, 60000)));
        return;
    }
    finishPlay();
}

void SoundOutput::finishPlay()
{
    releaseSink();
    m_stoppedMs = length();
    m_mode = Mode::Stopped;
    reachedEnd(m_session);
}

void SoundOutput::handleSinkState()
{
    if (!m_sink || m_mode != Mode::Playing)
        return;
    const QAudio::State state = m_sink->state();
    const bool fed = state == QAudio::IdleState || state == QAudio::StoppedState;
    if (!fed || !m_reader.atEnd() || m_drainTimer.isActive())
        return;
    // Everything was handed to the sound server; the end comes when it has
    // been heard, or when the position stops moving short of it.
    m_lastDrainPosition = -1;
    m_drainTimer.start();
}

void SoundOutput::checkDrained()
{
    if (!m_sink || m_mode != Mode::Playing) {
        if (m_mode != Mode::Paused)
            m_drainTimer.stop();
        return;
    }
    if (!m_reader.atEnd()) {
        // Looping was switched on in time: the reader goes round.
        m_drainTimer.stop();
        return;
    }
    const qint64 now = position();
    if (now < length() && now != m_lastDrainPosition) {
        m_lastDrainPosition = now;
        return;
    }
    finishPlay();
}
