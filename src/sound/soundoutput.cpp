#include "sound/soundoutput.h"

#include "sound/pulsesink.h"

#include <QTimer>

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Ticks of the drain check (100 ms each) in which nothing more is heard
// before a play whose sound server has stalled is ended anyway.
constexpr int kStalledTicks = 5;

// The real-time priority of the feeding thread: below the sound server's
// threads (PulseAudio's default is 5), above every ordinary thread.
constexpr int kRealtimePriority = 4;
// The nice asked for when the real-time class is not allowed: a sound
// server's own, where the system allows as much.
constexpr int kHighNice = -11;

} // namespace

bool SoundOutput::raiseFeedingPriority()
{
    const pid_t thread = ::gettid();
    sched_param param{};
    param.sched_priority = qBound(sched_get_priority_min(SCHED_RR), kRealtimePriority, sched_get_priority_max(SCHED_RR));
    // A process this thread starts gets the ordinary class back.
    if (::sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0)
        return true;
    // The nice the system allows an unprivileged thread down to.
    int lowest = kHighNice;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        lowest = qMax(kHighNice, 20 - int(qMin<rlim_t>(limit.rlim_cur, 40)));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, id_t(thread));
    if (errno != 0 || lowest >= now)
        return false;
    return ::setpriority(PRIO_PROCESS, id_t(thread), lowest) == 0;
}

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
    // In this object's thread, which feeds the sound server from now on.
    if (!m_priorityRaised) {
        m_priorityRaised = true;
        raiseFeedingPriority();
    }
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
    PulseSink *sink = m_sink;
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
    m_retiredTimer.start(2 * HandOverMs);
}

void SoundOutput::releaseRetired()
{
    m_retiredTimer.stop();
    if (!m_retired)
        return;
    PulseSink *sink = m_retired;
    m_retired = nullptr;
    dropSink(sink);
}

void SoundOutput::dropSink(PulseSink *sink)
{
    sink->disconnect(this);
    sink->stop();
    // Deleted from the thread's loop, never inside a call of this object
    // (which the sink's signals may be in).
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
    m_reader.setSilent(false);
    // What the sink holds back when the file ends is silence: all of the
    // file is heard before the play ends.
    m_reader.setEndSilence(qint64(format.sampleRate) * EndSilenceMs / 1000);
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
    m_sink = new PulseSink(format.sampleRate, format.channels, BufferMs, RequestMs);
    m_sinkStarted.start();
    connect(m_sink, &PulseSink::stateChanged, this, &SoundOutput::handleSinkState);
    if (!m_sink->start(&m_reader, error)) {
        releaseSink();
        return false;
    }
    // The sink before it, silent, has kept the sound server's output
    // running while this one started; it goes once this one is heard.
    if (m_retired)
        m_retiredTimer.start(3 * HandOverMs);
    return true;
}

bool SoundOutput::pause()
{
    if (m_mode != Mode::Playing || !m_sink)
        return false;
    // The sound server holds the stream, silent at once, and tells the
    // last frame heard: the resume goes on from the frame after it.
    m_sink->suspend();
    m_pausedFrames = heardFrames();
    // A pause at once after the play (as a move made while paused plays
    // and pauses) keeps the place asked: the moment the server may have
    // played of it in between is heard again.
    if (m_sinkStarted.isValid() && m_sinkStarted.elapsed() < HandOverMs)
        m_pausedFrames = qMin(m_pausedFrames, qint64(m_reader.format().sampleRate) * LeadMs / 1000);
    m_pausedFileFrame = m_reader.heardFileFrame(m_pausedFrames);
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
    return m_sink->heardUSecs() * m_reader.format().sampleRate / 1000000;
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
    const PulseSink::State state = m_sink->state();
    const bool fed = state == PulseSink::State::Idle || state == PulseSink::State::Stopped;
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
