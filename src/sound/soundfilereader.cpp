/*
 * Reads a sound file through libsndfile, or renders a MIDI file through MidiRenderer, and serves
 * it as a sequential read-only QIODevice of interleaved floats. readData fills the caller's buffer
 * from these sources, checked in this order: frames of an old stream held for delivery again,
 * silence while silent, lead silence, the file (back at its start when looping), then the silence
 * after the end. Each frame delivered adds to the stream count and is copied into a ring history.
 * addStretch notes where each change of source falls in the stream, so heardFileFrame and
 * returnAfter can turn a sink's heard count into a file frame. startStream begins the counting,
 * and resumeStream rebuilds the held frames and the stretches from the history.
 */
#include "sound/soundfilereader.h"

#include "sound/midirenderer.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// The seconds of sound a stream keeps of what it delivered, for a resume:
// more than a sink holds.
constexpr qint64 kHistorySeconds = 5;

// The bits of one stored sample, from the subtype part of a libsndfile format; 0 tells openFile
// that the encoding is compressed, so its byte rate is estimated from the file's size instead.
int storedBits(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8:
        return 8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_ALAC_16:
        return 16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_DWVW_24:
    case SF_FORMAT_ALAC_24:
        return 24;
    case SF_FORMAT_ALAC_20:
        return 20;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_ALAC_32:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0; // compressed: no stored sample size
    }
}

// Whether the path names a file (not a folder), with why not in error.
bool isPlainFile(const QFileInfo &info, QString &error)
{
    if (!info.exists()) {
        error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (!info.isFile()) {
        error = QStringLiteral("It is not a file.");
        return false;
    }
    return true;
}

} // namespace

SoundFileReader::SoundFileReader(QObject *parent)
    : QIODevice(parent)
{
}

SoundFileReader::~SoundFileReader()
{
    closeFile();
}

bool SoundFileReader::openFile(const QString &path, QString &error)
{
    // Closing first means that any failure below leaves the reader closed.
    closeFile();
    const QFileInfo info(path);
    if (!isPlainFile(info, error))
        return false;
    SF_INFO sf{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &sf);
    if (!file) {
        // With no handle, sf_strerror reports why the last sf_open failed.
        error = QString::fromLocal8Bit(sf_strerror(nullptr)).trimmed();
        if (error.isEmpty())
            error = QStringLiteral("It is not a sound file that can be read.");
        return false;
    }
    if (sf.samplerate <= 0 || sf.channels <= 0) {
        sf_close(file);
        error = QStringLiteral("The file gives no sample rate or no channels.");
        return false;
    }
    m_file = file;
    m_path = path;
    m_frame = 0;
    m_format = SoundFormat();
    m_format.sampleRate = sf.samplerate;
    m_format.channels = sf.channels;
    // A negative count is taken as no frames, so atEnd reports the end at once.
    m_format.frames = sf.frames < 0 ? 0 : sf.frames;
    const int bits = storedBits(sf.format);
    m_format.bitsPerSample = bits > 0 ? bits : 16;
    if (bits > 0) {
        // For example, 44100 Hz, 2 channels and 16 bits give 44100 * 2 * 16 / 8 = 176400 bytes a
        // second.
        m_format.bytesPerSecond = qint64(sf.samplerate) * sf.channels * bits / 8;
    } else {
        const qint64 ms = m_format.lengthMs();
        // An average over the whole file: 3000000 bytes lasting 60000 ms give 50000 bytes a
        // second; a length of 0 ms gives 0.
        m_format.bytesPerSecond = ms > 0 ? info.size() * 1000 / ms : 0;
    }
    SF_FORMAT_INFO major{};
    major.format = sf.format & SF_FORMAT_TYPEMASK;
    // The container name stays empty when libsndfile has no entry for the major format.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 && major.name)
        m_format.containerName = QString::fromLatin1(major.name);
    // Unbuffered, so each byte a read returns comes straight from readData, where it is counted as
    // delivered.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

bool SoundFileReader::openMidi(const QString &path, QString &error)
{
    closeFile();
    if (!isPlainFile(QFileInfo(path), error))
        return false;
    auto midi = std::make_unique<MidiRenderer>();
    // With no soundfont set, the renderer's default is used.
    if (!midi->open(path, m_soundFont.isEmpty() ? MidiRenderer::defaultSoundFont() : m_soundFont, error))
        return false;
    m_midi = std::move(midi);
    m_path = path;
    m_frame = 0;
    m_format = SoundFormat();
    m_format.sampleRate = MidiRenderer::SampleRate;
    m_format.channels = MidiRenderer::Channels;
    // Rendered sound is delivered as 32-bit floats.
    m_format.bitsPerSample = 32;
    m_format.frames = m_midi->frames();
    m_format.containerName = QStringLiteral("MIDI");
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

void SoundFileReader::closeFile()
{
    if (isOpen())
        QIODevice::close();
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    m_midi.reset();
    m_path.clear();
    m_format = SoundFormat();
    m_frame = 0;
    m_streaming = false;
    m_streamFrames = 0;
    m_stretches.clear();
    m_silent = false;
    m_endSilenceLeft = -1;
    m_leadLeft = 0;
    m_historyFrames = 0;
    m_pending.clear();
    m_pendingAt = 0;
}

bool SoundFileReader::moveTo(qint64 frame)
{
    if (!isFileOpen())
        return false;
    // A seek past either end lands on the start or on the end of the file.
    frame = qBound<qint64>(0, frame, m_format.frames);
    // On failure m_frame keeps its old value, so the place and the decoder still agree.
    if (m_midi ? !m_midi->seek(frame) : sf_seek(m_file, frame, SEEK_SET) < 0)
        return false;
    m_frame = frame;
    return true;
}

bool SoundFileReader::seekFrame(qint64 frame)
{
    if (!moveTo(frame))
        return false;
    // A seek made while streaming begins an asked stretch at the current stream count. Clearing
    // the end's silence lets a seek made after the end deliver the file again.
    if (m_streaming) {
        m_endSilenceLeft = -1;
        addStretch(true);
        // A consumer that found the end waits to be told there is more.
        emit readyRead();
    }
    return true;
}

void SoundFileReader::startStream(qint64 lead)
{
    m_streaming = true;
    m_streamFrames = 0;
    m_endSilenceLeft = -1;
    m_leadLeft = qMax<qint64>(0, lead);
    m_historyFrames = 0;
    m_pending.clear();
    m_pendingAt = 0;
    m_stretches.clear();
    addStretch(true);
}

bool SoundFileReader::resumeStream(qint64 heard, qint64 lead)
{
    // Only the last capacity frames can be delivered again. For example, at 48000 Hz the capacity
    // is 240000; with 300000 delivered, heard 50000 is below 60000 and the resume fails, leaving
    // the stream untouched.
    const qint64 capacity = historyCapacity();
    const qint64 kept = qMin<qint64>(m_historyFrames, capacity);
    heard = qBound<qint64>(0, heard, m_streamFrames);
    // What was delivered and not heard: from the old stream's pending
    // frames not delivered yet, then from what was delivered.
    const qint64 undelivered = qint64(m_pending.size() - m_pendingAt) / qMax(1, m_format.channels);
    const qint64 delivered = m_streamFrames;
    const qint64 total = delivered + undelivered;
    if (!m_streaming || m_format.channels <= 0 || heard < delivered - kept)
        return false;
    heard = qMin(heard, delivered);
    // The old stream's silence before the file, not all delivered, is over.
    if (m_leadLeft > 0) {
        m_leadLeft = 0;
        addStretch(false);
    }
    const int channels = m_format.channels;
    std::vector<float> again;
    for (qint64 f = heard; f < delivered; ++f) {
        // History and stream counts both start at zero together, so frame f sits at ring slot f %
        // capacity: with capacity 240000, frame 250000 is slot 10000.
        const qint64 slot = (m_historyFrames - (delivered - f)) % capacity;
        again.insert(again.end(), m_history.begin() + slot * channels, m_history.begin() + (slot + 1) * channels);
    }
    again.insert(again.end(), m_pending.begin() + qsizetype(m_pendingAt), m_pending.end());

    // The stretches from the one being heard on, counted from the new
    // stream's first frame after the silence.
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < m_stretches.size(); ++i) {
        const qint64 end = i + 1 < m_stretches.size() ? m_stretches[i + 1].streamFrame : total;
        // Stretches that ended before heard are dropped, but the last one is always kept.
        if (end <= heard && i + 1 < m_stretches.size())
            continue;
        Stretch stretch = m_stretches[i];
        // A stretch that began before heard is moved up to heard. For example, file 1000 at stream
        // 0 with heard 5000 becomes file 6000; past the file's length while looping, it wraps by
        // that length.
        if (stretch.streamFrame < heard) {
            if (!stretch.silent && m_format.frames > 0) {
                const qint64 frame = stretch.fileFrame + heard - stretch.streamFrame;
                stretch.fileFrame = frame <= m_format.frames ? frame : frame % m_format.frames;
            }
            stretch.streamFrame = 0;
        } else {
            stretch.streamFrame -= heard;
        }
        // Every kept stretch moves later by the lead, which comes first in the new stream.
        stretch.streamFrame += qMax<qint64>(0, lead);
        stretches.push_back(stretch);
    }
    lead = qMax<qint64>(0, lead);
    if (lead > 0 && !stretches.empty()) {
        // The lead's silence waits at the first kept stretch's file frame and is marked asked, so
        // during the lead heardFileFrame reports the resume place.
        Stretch silent = stretches.front();
        silent.streamFrame = 0;
        silent.silent = true;
        silent.asked = true;
        stretches.insert(stretches.begin(), silent);
    }
    m_stretches = std::move(stretches);
    // Counted as they are delivered again.
    m_streamFrames = 0;
    m_pending = std::move(again);
    m_pendingAt = 0;
    m_historyFrames = 0;
    m_leadLeft = 0;
    // The lead is delivered as pending silence before the rest.
    if (lead > 0)
        m_pending.insert(m_pending.begin(), size_t(lead * channels), 0.0f);
    emit readyRead();
    return true;
}

qint64 SoundFileReader::historyCapacity() const
{
    // At least 65536 frames; otherwise five seconds, e.g. 240000 frames at 48000 Hz.
    return qMax<qint64>(65536, qint64(m_format.sampleRate) * kHistorySeconds);
}

void SoundFileReader::remember(const float *frames, qint64 count)
{
    const int channels = m_format.channels;
    if (channels <= 0)
        return;
    const qint64 capacity = historyCapacity();
    if (m_history.size() != size_t(capacity * channels))
        m_history.assign(size_t(capacity * channels), 0.0f);
    // Silence when frames is null.
    for (qint64 f = qMax<qint64>(0, count - capacity); f < count; ++f) {
        float *slot = m_history.data() + (m_historyFrames + f) % capacity * channels;
        if (frames)
            std::memcpy(slot, frames + f * channels, size_t(channels) * sizeof(float));
        else
            std::fill(slot, slot + channels, 0.0f);
    }
    m_historyFrames += count;
}

void SoundFileReader::setSilent(bool on)
{
    // An unchanged setting adds no stretch.
    if (m_silent == on)
        return;
    m_silent = on;
    if (m_streaming) {
        addStretch(true);
        emit readyRead();
    }
}

void SoundFileReader::addStretch(bool asked)
{
    Stretch stretch;
    stretch.streamFrame = m_streamFrames;
    stretch.fileFrame = m_frame;
    // At the end of a file that is not going round, only silence follows.
    stretch.silent = m_silent || m_leadLeft > 0 || (!m_looping && m_frame >= m_format.frames);
    stretch.asked = asked;
    // Nothing was delivered from a stretch at the same stream frame, so the new one replaces it,
    // staying asked if either was.
    if (!m_stretches.empty() && m_stretches.back().streamFrame == m_streamFrames) {
        stretch.asked = stretch.asked || m_stretches.back().asked;
        m_stretches.back() = stretch;
        return;
    }
    m_stretches.push_back(stretch);
}

qint64 SoundFileReader::heardFileFrame(qint64 heard) const
{
    // Before any stream, the frame the next read starts at is the answer.
    if (m_stretches.empty())
        return m_frame;
    size_t at = m_stretches.size() - 1;
    // Finds the last stretch starting at or before heard, or the first one when none does.
    while (at > 0 && m_stretches[at].streamFrame > heard)
        --at;
    // A place asked for and not reached yet is where the sound is.
    for (size_t later = m_stretches.size() - 1; later > at; --later) {
        const Stretch &pending = m_stretches[later];
        if (pending.asked)
            return pending.fileFrame;
    }
    const Stretch &stretch = m_stretches[at];
    if (stretch.silent || m_format.frames <= 0)
        return stretch.fileFrame;
    // Heard is capped at what was delivered. For example, a stretch at stream 200 from file 1000,
    // heard 700, gives 1500; with 1000 frames looping, file 900 at stream 0, heard 300, gives 1200
    // % 1000 = 200. A frame exactly at the length stays as the end.
    const qint64 frame = stretch.fileFrame + qBound<qint64>(0, heard, m_streamFrames) - stretch.streamFrame;
    return frame <= m_format.frames ? qMax<qint64>(0, frame) : frame % m_format.frames;
}

qint64 SoundFileReader::returnAfter(qint64 heard) const
{
    // A silent last stretch does not go round, so there is no return to report.
    if (m_stretches.empty() || m_format.frames <= 0 || m_stretches.back().silent)
        return -1;
    const Stretch &last = m_stretches.back();
    const qint64 from = qMax(heard, last.streamFrame);
    // For example, with 1000 frames and the last stretch at stream 100 from file 600, heard 50
    // gives from 100 and passes 0, so back is 100 - 600 + 1000 = 500. It is returned only once
    // more than 500 frames were delivered.
    const qint64 passes = (last.fileFrame + from - last.streamFrame) / m_format.frames;
    const qint64 back = last.streamFrame - last.fileFrame + (passes + 1) * m_format.frames;
    return back < m_streamFrames ? back : -1;
}

qint64 SoundFileReader::silence(char *data, qint64 frames)
{
    // Silence counts as delivered and is kept in the history like sound.
    const qint64 bytes = frames * m_format.channels * qint64(sizeof(float));
    std::memset(data, 0, size_t(bytes));
    remember(nullptr, frames);
    m_streamFrames += frames;
    return bytes;
}

void SoundFileReader::setLooping(bool on)
{
    // Only turning looping on while stopped at the end of a file that has frames gives the reader
    // more to deliver.
    const bool resumes = on && !m_looping && isFileOpen() && m_frame >= m_format.frames && m_format.frames > 0;
    m_looping = on;
    // A consumer that found the end waits to be told there is more.
    if (resumes)
        emit readyRead();
}

qint64 SoundFileReader::bytesAvailable() const
{
    if (!isFileOpen())
        return 0;
    const qint64 frameBytes = m_format.channels * qint64(sizeof(float));
    // File frames left, plus the lead, plus the frames held for delivery again.
    qint64 frames = m_format.frames - m_frame + m_leadLeft + qint64(m_pending.size() - m_pendingAt) / qMax(1, m_format.channels);
    // A looping or silent reader always has a whole file more to give.
    if (m_looping || m_silent)
        frames += m_format.frames;
    else if (endSilencePending())
        frames += m_endSilenceLeft < 0 ? m_endSilence : m_endSilenceLeft;
    return frames * frameBytes + QIODevice::bytesAvailable();
}

bool SoundFileReader::atEnd() const
{
    if (!isFileOpen() || m_format.frames <= 0)
        return true;
    // Held frames, or silence, keep the reader going even at the end of the file.
    if (m_silent || m_pendingAt < m_pending.size())
        return false;
    return !m_looping && m_frame >= m_format.frames && !endSilencePending();
}

qint64 SoundFileReader::readData(char *data, qint64 maxSize)
{
    if (!isFileOpen())
        return -1;
    const qint64 frameBytes = m_format.channels * qint64(sizeof(float));
    qint64 done = 0;
    // Only whole frames are delivered; a trailing part of a frame of room is left unfilled.
    while (maxSize - done >= frameBytes) {
        const qint64 room = (maxSize - done) / frameBytes;
        // Held frames wait while silent and are delivered once the silence ends.
        if (m_pendingAt < m_pending.size() && !m_silent) {
            // What an old stream delivered and was not heard, again.
            const qint64 frames = qMin(room, qint64(m_pending.size() - m_pendingAt) / m_format.channels);
            const float *from = m_pending.data() + m_pendingAt;
            std::memcpy(data + done, from, size_t(frames * frameBytes));
            remember(from, frames);
            m_pendingAt += size_t(frames * m_format.channels);
            m_streamFrames += frames;
            done += frames * frameBytes;
            if (m_pendingAt >= m_pending.size()) {
                m_pending.clear();
                m_pendingAt = 0;
            }
            continue;
        }
        // Silence fills all the room, and the file stays where it is.
        if (m_silent) {
            done += silence(data + done, room);
            continue;
        }
        if (m_leadLeft > 0) {
            const qint64 frames = qMin(room, m_leadLeft);
            done += silence(data + done, frames);
            m_leadLeft -= frames;
            if (m_leadLeft == 0)
                addStretch(false);
            continue;
        }
        if (m_frame >= m_format.frames) {
            // A plain wrap adds no stretch: one looping stretch covers every pass, and
            // heardFileFrame wraps it by the file's length.
            if (m_looping && m_format.frames > 0 && moveTo(0)) {
                // Looping came on in the silence after the end: the file
                // follows it.
                if (m_endSilenceLeft >= 0) {
                    m_endSilenceLeft = -1;
                    addStretch(false);
                }
                continue;
            }
            // With no silence owed, the read ends with what it has, which may be 0 bytes.
            if (!endSilencePending())
                break;
            if (m_endSilenceLeft < 0) {
                // The end's silence begins a stretch; it is silent because the file is at its end
                // and not looping.
                m_endSilenceLeft = m_endSilence;
                addStretch(false);
            }
            const qint64 frames = qMin(room, m_endSilenceLeft);
            done += silence(data + done, frames);
            m_endSilenceLeft -= frames;
            continue;
        }
        const qint64 wanted = qMin(room, m_format.frames - m_frame);
        // The caller's buffer need not be aligned for floats.
        m_buffer.resize(size_t(wanted * m_format.channels));
        // Sound is decoded into m_buffer, sized for the frames wanted, before it is copied out.
        const qint64 got = m_midi ? m_midi->render(m_buffer.data(), wanted)
                                  : sf_readf_float(m_file, m_buffer.data(), wanted);
        // Setting the length to this frame sends the next pass of the loop into the end branch.
        if (got <= 0) {
            // A file shorter than its header said: it ends here.
            m_format.frames = m_frame;
            continue;
        }
        m_frame += got;
        m_streamFrames += got;
        remember(m_buffer.data(), got);
        std::memcpy(data + done, m_buffer.data(), size_t(got * frameBytes));
        done += got * frameBytes;
    }
    return done;
}

qint64 SoundFileReader::writeData(const char *, qint64)
{
    // The reader is read-only, so every write fails.
    return -1;
}

QString SoundFileReader::libraryVersion()
{
    return QString::fromLatin1(sf_version_string());
}

QString SoundFileReader::productName() const
{
    // A MIDI file names the synthesizer; any other file names libsndfile.
    return m_midi ? MidiRenderer::synthesizerName() : libraryVersion();
}
