#pragma once

#include "core/sound/soundplayback.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

class MidiRenderer;
struct sf_private_tag;

// A sound file read through libsndfile and delivered as interleaved 32-bit
// float samples, the form an audio sink is fed with. Reading starts at the
// frame last sought and ends at the end of the file, or, while the reader
// loops, goes on from the file's start without a break; reads never block.
//
// Fed to a sink, the reader keeps count of the stream it delivered since
// startStream(), in frames, as stretches: each begins at a frame of the
// stream and holds the file from a frame on (going round while looping) or
// silence. So a sink that tells how much of the stream was heard tells
// which frame of the file that was, however the reader was sought or
// silenced since.
class SoundFileReader : public QIODevice
{
    Q_OBJECT
public:
    explicit SoundFileReader(QObject *parent = nullptr);
    ~SoundFileReader() override;

    // Opens the file for reading from its start. Fails, with a sentence in
    // error and the reader closed, when the file is missing or libsndfile
    // cannot read it (MIDI files, video, text).
    bool openFile(const QString &path, QString &error);
    // Opens a MIDI file, rendered with the soundfont set (the program's
    // General MIDI soundfont when none is) as it is read. Fails, with a
    // sentence in error and the reader closed, when the file is no MIDI
    // file or holds no note, or when the soundfont is missing or unreadable.
    bool openMidi(const QString &path, QString &error);
    void setSoundFont(const QString &path) { m_soundFont = path; }
    void closeFile();
    bool isFileOpen() const { return m_file != nullptr || m_midi != nullptr; }
    QString path() const { return m_path; }
    SoundFormat format() const { return m_format; }

    // The frame the next read starts at; seeking clamps to 0..frames.
    qint64 framePosition() const { return m_frame; }
    bool seekFrame(qint64 frame);

    // While looping, a read that reaches the end of the file goes on from
    // its start (a file of no frames still ends).
    void setLooping(bool on);
    bool isLooping() const { return m_looping; }

    // A stretch of the stream. One that was asked for (by seeking or
    // silencing) is where the sound was sent; the others (the silence after
    // the file's end, the file again after it) follow by themselves.
    struct Stretch
    {
        qint64 streamFrame = 0;
        // The frame of the file it begins at; for silence, the frame the file
        // waits at.
        qint64 fileFrame = 0;
        bool silent = false;
        bool asked = true;
    };

    // Begins counting the stream, at the frame last sought, with lead
    // frames of silence before the file (while the file waits there).
    void startStream(qint64 lead = 0);
    // Begins a new stream that goes on from where the old one was heard up
    // to: after lead frames of silence, what the old one delivered past
    // heard is delivered again, and then what follows, as it would have
    // followed (a synthesizer's notes held on, nothing sought). False, with
    // the stream as it was, when that much is no longer kept.
    bool resumeStream(qint64 heard, qint64 lead);
    qint64 streamFrames() const { return m_streamFrames; }
    // While silent, reads deliver silence and the file waits at its frame.
    void setSilent(bool on);
    bool isSilent() const { return m_silent; }
    // Frames of silence a stream is given after the end of the file when
    // the reader does not loop, before the reader ends: what a sink holds
    // back is then silence, and all of the file is heard before it.
    void setEndSilence(qint64 frames) { m_endSilence = qMax<qint64>(0, frames); }

    // The frame of the file heard once the stream has been heard up to
    // heard: the place last asked for while the stream has not come to it
    // yet, the file's length in the silence after its end.
    qint64 heardFileFrame(qint64 heard) const;
    // The frame of the stream where the reader, looping, went back to the
    // file's start after heard (from the stretch being heard, with the
    // return already delivered); -1 when it has not.
    qint64 returnAfter(qint64 heard) const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

    // The name and version of the library that reads the files.
    static QString libraryVersion();
    // The name and version of what gives the open file's sound: the
    // library that reads sound files, or the synthesizer of a MIDI file.
    QString productName() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool moveTo(qint64 frame);
    void addStretch(bool asked);
    qint64 silence(char *data, qint64 frames);
    bool endSilencePending() const { return m_streaming && m_endSilence > 0 && m_endSilenceLeft != 0; }

    sf_private_tag *m_file = nullptr;
    std::unique_ptr<MidiRenderer> m_midi;
    QString m_soundFont;
    QString m_path;
    SoundFormat m_format;
    qint64 m_frame = 0;
    bool m_looping = false;
    std::vector<float> m_buffer;

    bool m_streaming = false;
    qint64 m_streamFrames = 0;
    std::vector<Stretch> m_stretches;
    bool m_silent = false;
    qint64 m_endSilence = 0;
    // Frames of silence still to deliver before the file.
    qint64 m_leadLeft = 0;
    // The last frames delivered, as a ring: kept for resumeStream().
    std::vector<float> m_history;
    qint64 m_historyFrames = 0;  // frames put in it since the stream began
    // Frames of an old stream to deliver again, and how far that went.
    std::vector<float> m_pending;
    size_t m_pendingAt = 0;
    void remember(const float *frames, qint64 count);
    // The frames the history holds at the open file's rate.
    qint64 historyCapacity() const;
    // Frames of the end's silence still to deliver; -1 before the end.
    qint64 m_endSilenceLeft = -1;
};
