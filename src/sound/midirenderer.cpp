#include "sound/midirenderer.h"

#include "sound/midinotes.h"
#include "core/base/messagetext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <memory>

// A synthesizer with its soundfont loaded. Loading the soundfont takes
// most of the time an opening takes, so the synthesizer of a closed file is
// kept (one for each thread, which is the one that renders) for the next.
struct LoadedSynth
{
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    QString soundFont;
    // Frames rendered since it was made: the synthesizer renders in blocks
    // and hands out what is left of its last block first.
    qint64 rendered = 0;
    qint64 soundFontSize = 0;
    QDateTime soundFontModified;

    ~LoadedSynth()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

namespace {

// The end of a tail cut short over which what still sounds is faded out.
constexpr int kFadeMs = 300;
// How long before the last event a note that still sounds after it may have
// begun, for the tail to be measured with it.
constexpr int kLongestHeldMs = 10000;
// How long the synthesizer's reverb and chorus go on echoing what sounded.
constexpr int kEffectsEchoMs = 1500;
// Loud enough to be heard beside sound files, with room for many notes at once.
constexpr double kGain = 0.4;

// What FluidSynth last reported as an error, in the thread that asked it
// for something; its messages go nowhere else.
thread_local QString lastSynthError;

void keepSynthMessage(int level, const char *message, void *)
{
    if (level <= FLUID_ERR && message)
        lastSynthError = QString::fromLocal8Bit(message).trimmed();
}

void quietenSynth()
{
    static const bool quiet = [] {
        fluid_set_log_function(FLUID_PANIC, keepSynthMessage, nullptr);
        fluid_set_log_function(FLUID_ERR, keepSynthMessage, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
}

thread_local std::unique_ptr<LoadedSynth> spareSynth;

std::unique_ptr<LoadedSynth> loadSynth(const QFileInfo &font, int sampleRate, QString &error)
{
    const QString path = font.filePath();
    if (spareSynth && spareSynth->soundFont == path && spareSynth->soundFontSize == font.size()
        && spareSynth->soundFontModified == font.lastModified()) {
        return std::move(spareSynth);
    }
    // One of another soundfont, or of one changed since, is of no more use.
    spareSynth.reset();
    auto loaded = std::make_unique<LoadedSynth>();
    loaded->soundFont = path;
    loaded->soundFontSize = font.size();
    loaded->soundFontModified = font.lastModified();
    loaded->settings = new_fluid_settings();
    fluid_settings_setnum(loaded->settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(loaded->settings, "synth.gain", kGain);
    fluid_settings_setint(loaded->settings, "synth.audio-channels", 1);
    // One thread renders; the soundfont's samples need not be locked in memory.
    fluid_settings_setint(loaded->settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(loaded->settings, "synth.lock-memory", 0);
    fluid_settings_setint(loaded->settings, "synth.dynamic-sample-loading", 1);
    lastSynthError.clear();
    loaded->synth = new_fluid_synth(loaded->settings);
    if (!loaded->synth) {
        error = lastSynthError.isEmpty() ? QStringLiteral("The synthesizer cannot be started.")
                                         : QStringLiteral("The synthesizer cannot be started: %1.").arg(MessageText::clause(lastSynthError));
        return nullptr;
    }
    if (fluid_synth_sfload(loaded->synth, QFile::encodeName(path).constData(), 1) == FLUID_FAILED) {
        error = QStringLiteral("The soundfont %1 cannot be read.").arg(path);
        if (!lastSynthError.isEmpty())
            error += QLatin1Char(' ') + lastSynthError;
        return nullptr;
    }
    return loaded;
}

} // namespace

MidiRenderer::MidiRenderer() = default;

MidiRenderer::~MidiRenderer()
{
    close();
}

QString MidiRenderer::defaultSoundFont()
{
    return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

QString MidiRenderer::synthesizerName()
{
    return QStringLiteral("FluidSynth ") + QString::fromLatin1(fluid_version_str());
}

bool MidiRenderer::open(const QString &path, const QString &soundFont, QString &error)
{
    close();
    MidiFile file;
    if (!file.load(path, error))
        return false;
    const QFileInfo font(soundFont);
    if (!font.exists()) {
        error = QStringLiteral("The soundfont %1 is missing: MIDI files are played with it, from the package "
                               "timgm6mb-soundfont.")
                    .arg(soundFont);
        return false;
    }
    quietenSynth();
    QFile fontFile(soundFont);
    if (!font.isFile() || !fontFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The soundfont %1 cannot be read: %2.")
                    .arg(soundFont, font.isFile() ? MessageText::clause(fontFile.errorString()) : QStringLiteral("it is not a file"));
        return false;
    }
    fontFile.close();
    if (!fluid_is_soundfont(QFile::encodeName(soundFont).constData())) {
        error = QStringLiteral("The soundfont %1 cannot be read: it is not a soundfont.").arg(soundFont);
        return false;
    }

    std::unique_ptr<LoadedSynth> loaded = loadSynth(font, SampleRate, error);
    if (!loaded)
        return false;
    m_synth = loaded.release();
    m_file = std::move(file);
    m_eventFrames.clear();
    m_eventFrames.reserve(m_file.events().size());
    for (const MidiFile::Event &event : m_file.events())
        m_eventFrames.push_back(frameOf(event.us));
    const qint64 last = frameOf(m_file.durationUs());
    m_frames = last + qint64(SampleRate) * TailMs / 1000;
    m_fadeFrames = 0;
    m_frames = measureEnd(last);
    m_fadeFrames = m_frames - last >= qint64(SampleRate) * TailMs / 1000 ? qint64(SampleRate) * kFadeMs / 1000 : 0;
    seek(0);
    return true;
}

void MidiRenderer::close()
{
    if (m_synth) {
        std::unique_ptr<LoadedSynth> loaded(m_synth);
        if (!spareSynth)
            spareSynth = std::move(loaded);
    }
    m_synth = nullptr;
    m_file = MidiFile();
    m_eventFrames.clear();
    m_frames = 0;
    m_fadeFrames = 0;
    m_frame = 0;
    m_next = 0;
}

qint64 MidiRenderer::measureEnd(qint64 lastFrame)
{
    const qint64 tail = qint64(SampleRate) * TailMs / 1000;
    // The notes that may still sound after the last event: those held past
    // a tail's length before it (a release lasts no longer than that tail),
    // rendered from where the first of them began, with what the file set
    // before it; notes begun too long before are left out.
    const auto &events = m_file.events();
    std::vector<qint64> on(16 * 128, -1);
    qint64 from = qMax<qint64>(0, lastFrame - tail);
    for (size_t i = 0; i < events.size(); ++i) {
        const MidiFile::Event &event = events[i];
        const size_t key = size_t(event.channel()) * 128 + event.data1;
        if (event.isNoteOn() && on[key] < 0) {
            on[key] = m_eventFrames[i];
        } else if (event.isNoteOff() && on[key] >= 0) {
            if (m_eventFrames[i] >= lastFrame - tail)
                from = qMin(from, on[key]);
            on[key] = -1;
        }
    }
    for (const qint64 start : on) {
        if (start >= 0)
            from = qMin(from, start);
    }
    from = qMax(from, qMax<qint64>(0, lastFrame - qint64(SampleRate) * kLongestHeldMs / 1000));
    seek(from);
    qint64 end = lastFrame;
    std::vector<float> block(8192 * Channels);
    while (m_frame < m_frames) {
        const qint64 at = m_frame;
        const qint64 got = renderPlain(block.data(), 8192);
        if (got <= 0)
            break;
        for (qint64 i = qMax<qint64>(0, lastFrame - at); i < got; ++i) {
            if (qAbs(block[size_t(i * Channels)]) > SilentLevel || qAbs(block[size_t(i * Channels + 1)]) > SilentLevel)
                end = at + i + 1;
        }
    }
    return qMin(end, lastFrame + tail);
}

void MidiRenderer::send(const MidiFile::Event &event)
{
    const int channel = event.channel();
    switch (event.kind()) {
    case 0x80:
        fluid_synth_noteoff(m_synth->synth, channel, event.data1);
        break;
    case 0x90:
        if (event.data2 == 0)
            fluid_synth_noteoff(m_synth->synth, channel, event.data1);
        else
            fluid_synth_noteon(m_synth->synth, channel, event.data1, event.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(m_synth->synth, channel, event.data1, event.data2);
        break;
    case 0xB0:
        fluid_synth_cc(m_synth->synth, channel, event.data1, event.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(m_synth->synth, channel, event.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(m_synth->synth, channel, event.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(m_synth->synth, channel, event.data1 | (event.data2 << 7));
        break;
    default:
        if (event.status == 0xF0 && event.sysex >= 0) {
            const QByteArray &bytes = m_file.sysex()[size_t(event.sysex)];
            fluid_synth_sysex(m_synth->synth, bytes.constData(), int(bytes.size()), nullptr, nullptr, nullptr, 0);
        }
        break;
    }
}

void MidiRenderer::restart(qint64 frame)
{
    fluid_synth_t *synth = m_synth->synth;
    // Every channel as it starts and every voice off (the reset alone
    // leaves the voices sounding).
    fluid_synth_system_reset(synth);
    for (int channel = 0; channel < fluid_synth_count_midi_channels(synth); ++channel)
        fluid_synth_all_sounds_off(synth, channel);
    // The effects' echoes of what sounded die out unheard; and the
    // synthesizer, which renders in blocks and starts notes at a block's
    // start, is left as far into a block as frame is into one of the file's:
    // so the sound from frame is the same whatever was rendered before.
    const int block = qMax(1, fluid_synth_get_internal_bufsize(synth));
    qint64 flush = qint64(SampleRate) * kEffectsEchoMs / 1000;
    flush += (frame % block - (m_synth->rendered + flush) % block + block) % block;
    std::vector<float> scratch(size_t(qMin<qint64>(flush, 8192)) * Channels);
    while (flush > 0) {
        const int chunk = int(qMin<qint64>(flush, 8192));
        fluid_synth_write_float(synth, chunk, scratch.data(), 0, Channels, scratch.data(), 1, Channels);
        m_synth->rendered += chunk;
        flush -= chunk;
    }
}

bool MidiRenderer::seek(qint64 frame)
{
    if (!m_synth)
        return false;
    frame = qBound<qint64>(0, frame, m_frames);
    restart(frame);
    // The synthesizer is given, without a sound rendered, what the file sent
    // before the place, in its order: every setting (programs, controllers,
    // pitch bends, pressure, system-exclusive messages) and the notes that
    // still sound there, each with the settings it began with. Those notes
    // sound from their attack at the place, at once; the notes that ended
    // before it are never started.
    const auto &events = m_file.events();
    size_t end = 0;
    while (end < events.size() && m_eventFrames[end] < frame)
        ++end;
    const std::vector<bool> sounding = MidiNotes::soundingAt(events, end);
    std::vector<bool> started(16 * 128, false);
    for (size_t i = 0; i < end; ++i) {
        const MidiFile::Event &event = events[i];
        const size_t key = size_t(event.channel()) * 128 + event.data1;
        if (event.isNoteOn()) {
            if (!sounding[i])
                continue;
            started[key] = true;
        } else if (event.isNoteOff()) {
            // Only a note started here is let go: one held by a pedal.
            if (!started[key])
                continue;
            started[key] = false;
        }
        send(event);
    }
    m_next = end;
    m_frame = frame;
    return true;
}

qint64 MidiRenderer::render(float *out, qint64 frames)
{
    const qint64 from = m_frame;
    const qint64 done = renderPlain(out, frames);
    // The end of a tail that was cut short fades out.
    const qint64 fadeStart = m_frames - m_fadeFrames;
    for (qint64 i = qMax<qint64>(0, fadeStart - from); i < done; ++i) {
        const float gain = float(m_frames - (from + i)) / float(m_fadeFrames);
        out[i * Channels] *= gain;
        out[i * Channels + 1] *= gain;
    }
    return done;
}

qint64 MidiRenderer::renderPlain(float *out, qint64 frames)
{
    if (!m_synth)
        return 0;
    frames = qMin(frames, m_frames - m_frame);
    const auto &events = m_file.events();
    qint64 done = 0;
    while (done < frames) {
        while (m_next < events.size() && m_eventFrames[m_next] <= m_frame)
            send(events[m_next++]);
        qint64 chunk = frames - done;
        if (m_next < events.size())
            chunk = qMin(chunk, m_eventFrames[m_next] - m_frame);
        chunk = qMin<qint64>(chunk, 8192);
        float *at = out + done * Channels;
        fluid_synth_write_float(m_synth->synth, int(chunk), at, 0, Channels, at, 1, Channels);
        m_synth->rendered += chunk;
        m_frame += chunk;
        done += chunk;
    }
    return done;
}
