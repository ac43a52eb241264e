#include "sound/pulsesink.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QMutex>

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

// The most sound one feed gives before this thread turns to what else waits.
constexpr int kFeedMs = 250;
// What the stream holds before it starts to play.
constexpr int kStartMs = 200;
// How often the server is asked what it played, while the stream plays.
constexpr int kTimeAskMs = 20;

} // namespace

// The process's one connection to the sound server, made at the first
// stream and made again when the server went away. Every call on it and on
// its streams is made under its lock; its callbacks run under the lock too.
class PulseConnection
{
public:
    // The connection, ready, locked for the caller; null, with a sentence in
    // error, when the server cannot be reached.
    static PulseConnection *lockReady(QString &error)
    {
        static QMutex mutex;
        static PulseConnection *connection = nullptr;
        QMutexLocker locker(&mutex);
        if (connection) {
            connection->lock();
            if (pa_context_get_state(connection->m_context) == PA_CONTEXT_READY)
                return connection;
            connection->unlock();
            // The server went away: a new connection is made, the old one
            // is left to the sinks whose streams failed with it.
            connection = nullptr;
        }
        auto *made = new PulseConnection;
        if (!made->connect()) {
            delete made;
            error = QStringLiteral("There is no sound output: no sound server (PulseAudio or PipeWire) is running, "
                                   "or it offers no output device.");
            return nullptr;
        }
        connection = made;
        connection->lock();
        return connection;
    }

    void lock() { pa_threaded_mainloop_lock(m_loop); }
    void unlock() { pa_threaded_mainloop_unlock(m_loop); }
    void wait() { pa_threaded_mainloop_wait(m_loop); }
    void signal() { pa_threaded_mainloop_signal(m_loop, 0); }
    pa_context *context() const { return m_context; }

    // Waits, locked, until the operation is done.
    void waitFor(pa_operation *operation)
    {
        if (!operation)
            return;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            wait();
        pa_operation_unref(operation);
    }


private:
    PulseConnection() = default;
    ~PulseConnection()
    {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
    }

    bool connect()
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return false;
        const QByteArray name = QCoreApplication::applicationName().toUtf8();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), name.isEmpty() ? "Kantrel" : name.constData());
        if (!m_context)
            return false;
        pa_context_set_state_callback(
            m_context, [](pa_context *, void *self) { static_cast<PulseConnection *>(self)->signal(); }, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        if (pa_threaded_mainloop_start(m_loop) < 0)
            return false;
        lock();
        pa_context_state_t state;
        while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            wait();
        unlock();
        return state == PA_CONTEXT_READY;
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
};


PulseSink::PulseSink(int sampleRate, int channels, int queueMs, int requestMs, QObject *parent)
    : QObject(parent)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
    , m_queueMs(queueMs)
    , m_requestMs(requestMs)
{
    m_feedTimer.setInterval(std::max(10, requestMs));
    connect(&m_feedTimer, &QTimer::timeout, this, &PulseSink::feed);
}

PulseSink::~PulseSink()
{
    stop();
}

bool PulseSink::start(QIODevice *source, QString &error)
{
    stop();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = uint32_t(std::max(0, m_sampleRate));
    spec.channels = uint8_t(std::clamp(m_channels, 0, 255));
    if (!pa_sample_spec_valid(&spec) || m_channels > int(PA_CHANNELS_MAX)) {
        error = QStringLiteral("The sound output cannot play %1 channels at %2 Hz.").arg(m_channels).arg(m_sampleRate);
        return false;
    }
    PulseConnection *connection = PulseConnection::lockReady(error);
    if (!connection)
        return false;
    m_connection = connection;
    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    m_stream = pa_stream_new_with_proplist(connection->context(), "Sound file", &spec, &map, properties);
    pa_proplist_free(properties);
    if (!m_stream) {
        connection->unlock();
        error = QStringLiteral("The sound output could not be opened: is the sound server running?");
        return false;
    }
    pa_stream_set_state_callback(
        m_stream, [](pa_stream *, void *c) { static_cast<PulseConnection *>(c)->signal(); }, connection);
    pa_stream_set_write_callback(m_stream, &PulseSink::streamWrite, this);
    pa_stream_set_underflow_callback(
        m_stream,
        [](pa_stream *, void *self) {
            QMetaObject::invokeMethod(static_cast<PulseSink *>(self), &PulseSink::ranDry, Qt::QueuedConnection);
        },
        this);
    pa_stream_set_started_callback(
        m_stream,
        [](pa_stream *, void *self) {
            QMetaObject::invokeMethod(static_cast<PulseSink *>(self), &PulseSink::started, Qt::QueuedConnection);
        },
        this);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(m_queueMs) * PA_USEC_PER_MSEC, &spec));
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(m_requestMs) * PA_USEC_PER_MSEC, &spec));
    // Playing starts once the first feed is in (which is at once): the
    // output has then taken the stream's latency.
    attr.prebuf = uint32_t(pa_usec_to_bytes(pa_usec_t(std::min(kStartMs, m_queueMs / 2)) * PA_USEC_PER_MSEC, &spec));
    m_startBytes = attr.prebuf;
    attr.fragsize = uint32_t(-1);
    // Early requests: the server's output renders only a request ahead of
    // what is heard, while it queues the stream as long as asked.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_EARLY_REQUESTS);
    bool ready = pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) == 0;
    if (ready) {
        pa_stream_state_t state;
        while ((state = pa_stream_get_state(m_stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state))
            connection->wait();
        ready = state == PA_STREAM_READY;
    }
    if (!ready) {
        const QString why = QString::fromUtf8(pa_strerror(pa_context_errno(connection->context())));
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_set_started_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        connection->unlock();
        error = QStringLiteral("The sound output could not be opened (%1): is the sound server running, "
                               "with an output device?")
                    .arg(why);
        return false;
    }
    // A failure later (the server gone) stops the sink.
    pa_stream_set_state_callback(
        m_stream,
        [](pa_stream *stream, void *self) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
                QMetaObject::invokeMethod(static_cast<PulseSink *>(self), &PulseSink::failed, Qt::QueuedConnection);
        },
        this);
    connection->unlock();
    m_source = source;
    m_triggered = false;
    m_playing = false;
    m_fedWhileWaiting = 0;
    m_heardUSecs = 0;
    m_timeAsked.invalidate();
    connect(m_source, &QIODevice::readyRead, this, &PulseSink::feed);
    setState(State::Active);
    m_feedTimer.start();
    feed();
    return true;
}

void PulseSink::streamWrite(pa_stream *, size_t, void *sink)
{
    static_cast<PulseSink *>(sink)->postFeed();
}

void PulseSink::postFeed()
{
    // Called by the connection's thread: the feed runs in the sink's.
    if (!m_feedPosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] {
            m_feedPosted = false;
            feed();
        }, Qt::QueuedConnection);
}

void PulseSink::feed()
{
    if (!m_stream || !m_source || (m_state != State::Active && m_state != State::Idle))
        return;
    auto *connection = m_connection;
    askTime();
    const size_t frameBytes = size_t(m_channels) * sizeof(float);
    const auto bytesOf = [&](int ms) {
        return std::max(frameBytes, size_t(qint64(m_sampleRate) * ms / 1000) * frameBytes);
    };
    // Fed a request at a time, so that the first one is soon heard, and no
    // more at once than a moment's worth, so that this thread soon answers
    // again (the rest follows at once).
    if (m_buffer.empty())
        m_buffer.resize(bytesOf(m_requestMs));
    size_t budget = bytesOf(kFeedMs);
    bool gave = false;
    bool ended = false;
    for (;;) {
        connection->lock();
        size_t room = pa_stream_writable_size(m_stream);
        connection->unlock();
        if (room != size_t(-1) && !m_playing)
            room = std::min(room, m_startBytes - std::min(m_startBytes, m_fedWhileWaiting));
        if (room == size_t(-1) || room < frameBytes)
            break;
        if (budget < frameBytes) {
            postFeed();
            break;
        }
        const size_t wanted = std::min({room, m_buffer.size(), budget}) / frameBytes * frameBytes;
        const qint64 got = m_source->read(m_buffer.data(), qint64(wanted));
        if (got <= 0) {
            ended = true;
            break;
        }
        connection->lock();
        const bool written = pa_stream_write(m_stream, m_buffer.data(), size_t(got), nullptr, 0, PA_SEEK_RELATIVE) == 0;
        connection->unlock();
        if (!written)
            return;
        budget -= std::min(budget, size_t(got));
        if (!m_playing)
            m_fedWhileWaiting += size_t(got);
        gave = true;
    }
    if (ended && m_source->atEnd()) {
        // What is left plays even when it is less than starts a stream.
        if (!m_triggered) {
            m_triggered = true;
            connection->lock();
            if (pa_operation *operation = pa_stream_trigger(m_stream, nullptr, nullptr))
                pa_operation_unref(operation);
            connection->unlock();
        }
    } else if (gave) {
        m_triggered = false;
        setState(State::Active);
    }
}

void PulseSink::started()
{
    if (!m_stream || m_playing)
        return;
    m_playing = true;
    feed();
}

void PulseSink::ranDry()
{
    // The stream starts again once it holds what starts it, and is given
    // no more until it has.
    m_playing = false;
    m_fedWhileWaiting = 0;
    // Everything fed was heard; with no more to come, the sink is idle.
    if (m_stream && m_source && m_state == State::Active && m_triggered && m_source->atEnd())
        setState(State::Idle);
}

void PulseSink::suspend()
{
    if (!m_stream || m_state == State::Suspended || m_state == State::Stopped)
        return;
    m_feedTimer.stop();
    setState(State::Suspended);
    auto *connection = m_connection;
    connection->lock();
    const auto done = [](pa_stream *, int, void *c) { static_cast<PulseConnection *>(c)->signal(); };
    connection->waitFor(pa_stream_cork(m_stream, 1, done, connection));
    // The time heard as the server has it once held, what it had rendered
    // ahead and took back left out.
    connection->waitFor(pa_stream_update_timing_info(m_stream, done, connection));
    connection->unlock();
}

void PulseSink::stop()
{
    m_feedTimer.stop();
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source = nullptr;
    }
    if (m_stream) {
        auto *connection = m_connection;
        connection->lock();
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_set_started_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        connection->unlock();
        m_stream = nullptr;
    }
    setState(State::Stopped);
}

void PulseSink::failed()
{
    stop();
}

qint64 PulseSink::heardUSecs() const
{
    if (!m_stream)
        return 0;
    m_connection->lock();
    const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
    qint64 usecs = 0;
    if (m_state == State::Suspended && timing && !timing->read_index_corrupt) {
        // Held: what the server played of the stream and no more (what it
        // had rendered ahead was taken back), as it told once held.
        usecs = qint64(pa_bytes_to_usec(uint64_t(std::max<int64_t>(0, timing->read_index)),
                                        pa_stream_get_sample_spec(m_stream)));
    } else if (timing && timing->playing) {
        // Playing: the library's reckoning from what the server last told,
        // carried on by the clock.
        pa_usec_t time = 0;
        if (pa_stream_get_time(m_stream, &time) == 0)
            usecs = qint64(time);
    } else if (timing && !timing->read_index_corrupt) {
        // Not playing yet, or run dry: what the server took of the stream
        // less what its output held when it last told, that part being
        // heard with the clock since. The library's reckoning runs on with
        // the clock as if the stream played, which it does not while the
        // output has yet to reach it (a sleeping output can be seconds
        // ahead) or while it waits for more.
        const qint64 taken = qint64(pa_bytes_to_usec(uint64_t(std::max<int64_t>(0, timing->read_index)),
                                                     pa_stream_get_sample_spec(m_stream)));
        const qint64 held = qint64(timing->sink_usec);
        usecs = taken - held + std::min(held, qint64(pa_timeval_age(&timing->timestamp)));
    }
    m_connection->unlock();
    // Never back.
    m_heardUSecs = std::max(m_heardUSecs, std::max<qint64>(0, usecs));
    return m_heardUSecs;
}

void PulseSink::askTime()
{
    // A fresh word of the server on what it played, a few times a request.
    if (m_timeAsked.isValid() && m_timeAsked.elapsed() < kTimeAskMs)
        return;
    m_timeAsked.start();
    m_connection->lock();
    if (pa_operation *operation = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
        pa_operation_unref(operation);
    m_connection->unlock();
}

void PulseSink::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}
