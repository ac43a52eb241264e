#include "sound/soundoutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

namespace {

// Ticks of the drain check (100 ms each) in which nothing more is heard
// before a play whose sound server has stalled is ended anyway.
constexpr int kStalledTicks = 5;

} // namespace

SoundOutput::SoundOutput(QObject *parent)
    : QObject(parent)
{
    m_retiredTimer.setSingleShot(true);
    connect(&m_retiredTimer, &QTimer::timeout, this, &SoundOutput::releaseRetired);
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

bool SoundOutput::open(const QString &path, Source source, QString &error)
{
    close();
    const bool opened = source == Source::Midi ? m_reader.openMidi(path, error) : m_reader.openFile(path, error);
    if (!opened)
        return false;
    m_mode = Mode::Stopped;
    m_stoppedMs = 0;
    return true;
}

void SoundOutput::close()
{
    releaseSink();
    m_reader.closeFile();
    m_mode = Mode::Closed;
    m_stoppedMs = 0;
}

void SoundOutput::reachedEnd(quint64 session)
{
    if (m_endHandler)
        m_endHandler(session);
}

void SoundOutput::releaseSink()
{
    releaseRetired();
    if (!m_sink)
        return;
    m_drainTimer.stop();
    m_loopEndTimer.stop();
    m_endFrame = -1;
    m_pausedFrames = -1;
    QAudioSink *sink = m_sink;
    m_sink = nullptr;
    dropSink(sink);
}

void SoundOutput::retireSink()
{
    if (!m_sink)
        return;
    if (m_mode != Mode::Paused)
        m_sink->suspend();
    m_drainTimer.stop();
    m_loopEndTimer.stop();
    m_endFrame = -1;
    m_pausedFrames = -1;
    releaseRetired();
    m_retired = m_sink;
    m_retired->disconnect(this);
    m_sink = nullptr;
    // Let go once the sink after it has started, or soon when none follows.
    m_retiredTimer.start(2 * BufferMs);
}

void SoundOutput::releaseRetired()
{
    m_retiredTimer.stop();
    if (!m_retired)
        return;
    QAudioSink *sink = m_retired;
    m_retired = nullptr;
    dropSink(sink);
}

void SoundOutput::dropSink(QAudioSink *sink)
{
    sink->disconnect(this);
    sink->stop();
    // Deleting a sink runs the events waiting in this thread (the PulseAudio
    // sink's destructor calls processEvents()), and one of them may delete
    // this object. So the sink is deleted from the thread's loop, never
    // inside a call of this object, and is no child of it: a child would be
    // deleted a second time, halfway through its first deletion.
    sink->deleteLater();
}

qint64 SoundOutput::frameOfMs(qint64 ms) const
{
    return ms * m_reader.format().sampleRate / 1000;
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

    if (m_stoppedMs >= length()) {
        releaseSink();
        // Nothing left to hear: the play ends at once (after a moment, so
        // that a sound of no length in loop mode cannot spin).
        QTimer::singleShot(20, this, [this, session] { reachedEnd(session); });
        return true;
    }
    m_reader.setLooping(m_looping);
    if (!startSink(frameOfMs(m_stoppedMs), error))
        return false;
    m_mode = Mode::Playing;
    return true;
}

bool SoundOutput::startSink(qint64 frame, QString &error, qint64 resumeHeard)
{
    const SoundFormat format = m_reader.format();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        releaseSink();
        error = QStringLiteral("There is no sound output: no sound server (PulseAudio or PipeWire) "
                               "is running, or it offers no output device.");
        return false;
    }
    QAudioFormat audio;
    audio.setSampleRate(format.sampleRate);
    audio.setChannelCount(format.channels);
    audio.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(audio)) {
        releaseSink();
        error = QStringLiteral("The sound output \"%1\" cannot play %2 channels at %3 Hz.")
                    .arg(device.description())
                    .arg(format.channels)
                    .arg(format.sampleRate);
        return false;
    }
    m_reader.setSilent(false);
    // What the sink holds back when the file ends is silence: all of the
    // file is heard before the play ends.
    m_reader.setEndSilence(qint64(format.sampleRate) * BufferMs / 1000);
    // A sound server whose output runs already has it rendered a little
    // ahead, and a new stream's first moments fall into what it rendered:
    // the stream begins with that much silence, so that the place is heard
    // from its first frame. So does the first play of a file: the output
    // may run for another program's sound, or for a recording of it.
    const qint64 lead = qint64(format.sampleRate) * LeadMs / 1000;
    // A resume goes on with what the old stream delivered and was not
    // heard, and what followed it: nothing sought (a synthesizer's held
    // notes go on sounding).
    if (resumeHeard < 0 || !m_reader.resumeStream(resumeHeard, lead)) {
        m_reader.seekFrame(frame);
        m_reader.startStream(lead);
    }
    m_sink = new QAudioSink(device, audio);
    // Far smaller than the server's default of seconds, so what was read
    // ahead is soon heard.
    m_sink->setBufferSize(qsizetype(format.sampleRate) * format.channels * qsizetype(sizeof(float)) * BufferMs / 1000);
    connect(m_sink, &QAudioSink::stateChanged, this, &SoundOutput::handleSinkState);
    m_sink->start(&m_reader);
    if (m_sink->error() == QAudio::OpenError || m_sink->state() == QAudio::StoppedState) {
        releaseSink();
        error = QStringLiteral("The sound output \"%1\" could not be opened: is the sound server running?")
                    .arg(device.description());
        return false;
    }
    // The sink before it, silent, has kept the sound server's output
    // running while this one started; it goes once this one is heard.
    if (m_retired)
        m_retiredTimer.start(3 * BufferMs);
    return true;
}

bool SoundOutput::pause()
{
    if (m_mode != Mode::Playing || !m_sink)
        return false;
    // The sound server holds the stream, silent at once. The last frame
    // heard is taken just before, while the sink still counts: the resume
    // goes on from the frame after it.
    m_pausedFrames = heardFrames();
    m_pausedFileFrame = m_reader.heardFileFrame(m_pausedFrames);
    m_sink->suspend();
    m_loopEndTimer.stop();
    m_mode = Mode::Paused;
    return true;
}

bool SoundOutput::resume()
{
    if (m_mode != Mode::Paused || !m_sink)
        return false;
    // What the held stream still had of the sound was partly dropped when
    // it was held: a new sink goes on from the frame after the last one
    // heard (what the old one was given past it, given again), the held one
    // keeping the output running until it starts.
    const qint64 from = m_pausedFileFrame;
    const qint64 heard = m_pausedFrames;
    retireSink();
    m_reader.setLooping(m_looping);
    QString error;
    if (!startSink(from, error, heard)) {
        m_stoppedMs = from * 1000 / qMax(1, m_reader.format().sampleRate);
        m_mode = Mode::Stopped;
        return false;
    }
    m_mode = Mode::Playing;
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
    m_stoppedMs = qBound<qint64>(0, ms, length());
    // What the sink holds of the old place is dropped with it, silent at
    // once: the play that follows starts a sink whose first frame is the
    // new place's.
    retireSink();
    m_reader.seekFrame(frameOfMs(m_stoppedMs));
    m_mode = Mode::Stopped;
    return true;
}

void SoundOutput::setLooping(bool on)
{
    m_looping = on;
    m_reader.setLooping(on);
    if (on) {
        m_loopEndTimer.stop();
        m_endFrame = -1;
        return;
    }
    if (!m_sink || m_endFrame >= 0)
        return;
    // The reader may have gone round already, with the start of the next
    // pass in the sink: the play ends where the pass being heard ends.
    m_endFrame = m_reader.returnAfter(heardFrames());
    checkLoopEnd();
}

qint64 SoundOutput::heardFrames() const
{
    if (!m_sink)
        return 0;
    if (m_mode == Mode::Paused && m_pausedFrames >= 0)
        return m_pausedFrames;
    return m_sink->processedUSecs() * m_reader.format().sampleRate / 1000000;
}

qint64 SoundOutput::position() const
{
    if (!m_sink || m_mode == Mode::Stopped || m_mode == Mode::Closed)
        return m_stoppedMs;
    if (m_mode == Mode::Paused)
        return qMin(m_pausedFileFrame * 1000 / qMax(1, m_reader.format().sampleRate), length());
    const qint64 heard = heardFrames();
    if (m_endFrame >= 0 && heard >= m_endFrame)
        return length();
    const int rate = m_reader.format().sampleRate;
    return rate > 0 ? qMin(m_reader.heardFileFrame(heard) * 1000 / rate, length()) : 0;
}

void SoundOutput::checkLoopEnd()
{
    if (m_endFrame < 0 || !m_sink || m_mode != Mode::Playing)
        return;
    const qint64 left = m_endFrame - heardFrames();
    if (left > 0) {
        const qint64 ms = left * 1000 / qMax(1, m_reader.format().sampleRate) + 1;
        m_loopEndTimer.start(int(qMin<qint64>(ms, 60000)));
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
    // Everything, the silence after the end included, was handed to the
    // sound server; the end comes when it has been heard, or when nothing
    // more is heard for a while.
    m_lastDrainFrame = -1;
    m_stalledTicks = 0;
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
    const qint64 heard = heardFrames();
    // To within a millisecond, for the rounding of the sink's time.
    if (heard + m_reader.format().sampleRate / 1000 < m_reader.streamFrames()) {
        if (heard != m_lastDrainFrame) {
            m_lastDrainFrame = heard;
            m_stalledTicks = 0;
            return;
        }
        if (++m_stalledTicks < kStalledTicks)
            return;
    }
    finishPlay();
}
