#pragma once

#include "core/sound/soundplayback.h"

#include <QIODevice>
#include <QString>

#include <vector>

struct sf_private_tag;

// A sound file read through libsndfile and delivered as interleaved 32-bit
// float samples, the form an audio sink is fed with. Reading starts at the
// frame last sought and ends at the end of the file, or, while the reader
// loops, goes on from the file's start without a break; reads never block.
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
    void closeFile();
    bool isFileOpen() const { return m_file != nullptr; }
    QString path() const { return m_path; }
    SoundFormat format() const { return m_format; }

    // The frame the next read starts at; seeking clamps to 0..frames.
    qint64 framePosition() const { return m_frame; }
    bool seekFrame(qint64 frame);

    // While looping, a read that reaches the end of the file goes on from
    // its start (a file of no frames still ends). wrapCount() counts those
    // returns to the start since the last resetWrapCount().
    void setLooping(bool on);
    bool isLooping() const { return m_looping; }
    qint64 wrapCount() const { return m_wraps; }
    void resetWrapCount() { m_wraps = 0; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

    // The name and version of the library that reads the files.
    static QString libraryVersion();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    sf_private_tag *m_file = nullptr;
    QString m_path;
    SoundFormat m_format;
    qint64 m_frame = 0;
    bool m_looping = false;
    qint64 m_wraps = 0;
    std::vector<float> m_buffer;
};
