#include "app/player/mediadevice.h"

#include "core/base/messagetext.h"

#include "core/sound/soundplayback.h"

#include <QFileInfo>
#include <QThread>

namespace {

const QString kSoundFileType = QStringLiteral("soundfile");
// MIDI files, rendered by a synthesizer: like a sequencer, it tells no
// sample rate, sample size, channels or byte rate, and names itself.
const QString kSequencerType = QStringLiteral("sequencer");

// The extensions the sound-file type claims: what libsndfile reads.
bool isSoundExtension(const QString &ext)
{
    static const QStringList list = {
        QStringLiteral("wav"),  QStringLiteral("wave"), QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("aifc"), QStringLiteral("au"),   QStringLiteral("snd"), QStringLiteral("flac"),
        QStringLiteral("ogg"),  QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("caf"),
        QStringLiteral("w64"),  QStringLiteral("rf64"), QStringLiteral("sd2"), QStringLiteral("sf"),
        QStringLiteral("voc"),  QStringLiteral("mp3"),  QStringLiteral("mp2"), QStringLiteral("m1a"),
        QStringLiteral("paf"),  QStringLiteral("svx"),  QStringLiteral("iff"), QStringLiteral("xi"),
    };
    return list.contains(ext, Qt::CaseInsensitive);
}

bool isMidiExtension(const QString &ext)
{
    static const QStringList list = {QStringLiteral("mid"), QStringLiteral("midi"), QStringLiteral("rmi"),
                                     QStringLiteral("kar")};
    return list.contains(ext, Qt::CaseInsensitive);
}

// The sound library's sentence saying why a file cannot be played, told as
// the reason in brackets at the end of the player's own sentence, so that
// the whole reads as one sentence: blanks at either end and a single final
// full stop go (an ellipsis stays), and a first word that is a plain
// capitalised word ("The", "It") begins in lower case, as does the article
// "A"; a first word written otherwise (MIDI) stays as it is.
QString withReason(const QString &sentence, const QString &reason)
{
    const QString text = MessageText::clause(reason);
    if (text.isEmpty())
        return sentence + QLatin1Char('.');
    return sentence + QStringLiteral(" (") + text + QStringLiteral(").");
}

} // namespace

MediaDevice::MediaDevice(QObject *parent)
    : QObject(parent)
{
}

MediaDevice::~MediaDevice()
{
    if (!m_thread)
        return;
    SoundPlayback *output = m_output;
    QMetaObject::invokeMethod(output->object(), [output] { delete output; }, Qt::BlockingQueuedConnection);
    m_output = nullptr;
    m_thread->quit();
    m_thread->wait();
}

int MediaDevice::typeCount()
{
    return 2;
}

QString MediaDevice::typeName(int number)
{
    switch (number) {
    case 1: return kSoundFileType;
    case 2: return kSequencerType;
    default: return QString();
    }
}

QString MediaDevice::typeForFile(const QString &path)
{
    const QString ext = QFileInfo(path).suffix();
    if (isSoundExtension(ext))
        return kSoundFileType;
    return isMidiExtension(ext) ? kSequencerType : QString();
}

bool MediaDevice::startOutput(QString &error)
{
    if (m_thread)
        return true;
    SoundPlayback *output = SoundPlayback::create(error);
    if (!output)
        return false;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("sound output"));
    m_output = output;
    m_output->setLooping(m_looping);
    m_output->object()->moveToThread(m_thread);
    // The end of a play is told in the playing thread; it is handled here.
    m_output->setEndHandler([this](quint64 session) {
        QMetaObject::invokeMethod(this, [this, session] { handleEnd(session); }, Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

template<typename T>
T MediaDevice::call(const std::function<T(SoundPlayback &)> &f) const
{
    if (!m_output)
        return T();
    T result{};
    SoundPlayback *output = m_output;
    QMetaObject::invokeMethod(output->object(), [&] { result = f(*output); }, Qt::BlockingQueuedConnection);
    return result;
}

bool MediaDevice::fail(Error error, const QString &text)
{
    m_error = error;
    m_errorString = text;
    return false;
}

bool MediaDevice::open(const QString &path)
{
    const QString type = typeForFile(path);
    if (type.isEmpty()) {
        close();
        return fail(Error::UnknownType,
                    QStringLiteral("No device type plays files of this kind (\"%1\").").arg(QFileInfo(path).fileName()));
    }
    return open(path, type);
}

bool MediaDevice::open(const QString &path, const QString &type)
{
    close();
    const bool sequencer = type.compare(kSequencerType, Qt::CaseInsensitive) == 0;
    if (!sequencer && type.compare(kSoundFileType, Qt::CaseInsensitive) != 0)
        return fail(Error::UnknownType, QStringLiteral("There is no device type \"%1\".").arg(type));
    QString why;
    if (!startOutput(why))
        return fail(Error::OutputUnavailable, why);
    const SoundPlayback::Source source = sequencer ? SoundPlayback::Source::Midi : SoundPlayback::Source::SoundFile;
    const bool ok = call<bool>([&](SoundPlayback &o) { return o.open(path, source, why); });
    if (!ok)
        return fail(Error::CannotOpen, withReason(QStringLiteral("The file cannot be played"), why));
    m_type = sequencer ? kSequencerType : kSoundFileType;
    m_error = Error::None;
    m_errorString.clear();
    return true;
}

void MediaDevice::close()
{
    m_armed = false;
    ++m_session;
    m_type.clear();
    call<bool>([](SoundPlayback &o) {
        o.close();
        return true;
    });
}

bool MediaDevice::play(bool notify)
{
    if (mode() == Mode::Closed)
        return fail(Error::NotOpen, QStringLiteral("No sound file is open."));
    if (notify)
        m_armed = true;
    // A play from a stop is a new session: an end notice of an earlier play
    // that is still on its way is ignored.
    if (mode() == Mode::Stopped)
        ++m_session;
    const quint64 session = m_session;
    QString why;
    if (!call<bool>([&](SoundPlayback &o) { return o.play(session, why); }))
        return fail(Error::OutputUnavailable, why);
    return true;
}

bool MediaDevice::pause()
{
    return call<bool>([](SoundPlayback &o) { return o.pause(); });
}

bool MediaDevice::resume()
{
    return call<bool>([](SoundPlayback &o) { return o.resume(); });
}

bool MediaDevice::stop()
{
    m_armed = false;
    ++m_session;
    return call<bool>([](SoundPlayback &o) { return o.stop(); });
}

bool MediaDevice::seek(qint64 ms)
{
    return call<bool>([ms](SoundPlayback &o) { return o.seek(ms); });
}

void MediaDevice::setLooping(bool on)
{
    m_looping = on;
    call<bool>([on](SoundPlayback &o) {
        o.setLooping(on);
        return true;
    });
}

void MediaDevice::handleEnd(quint64 session)
{
    if (session != m_session || !m_armed)
        return;
    m_armed = false;
    emit playFinished();
}

MediaDevice::Mode MediaDevice::mode() const
{
    return call<Mode>([](SoundPlayback &o) {
        switch (o.mode()) {
        case SoundPlayback::Mode::Stopped: return Mode::Stopped;
        case SoundPlayback::Mode::Playing: return Mode::Playing;
        case SoundPlayback::Mode::Paused: return Mode::Paused;
        case SoundPlayback::Mode::Closed: break;
        }
        return Mode::Closed;
    });
}

qint64 MediaDevice::position() const
{
    return call<qint64>([](SoundPlayback &o) { return o.mode() == SoundPlayback::Mode::Closed ? 0 : o.position(); });
}

qint64 MediaDevice::length() const
{
    return call<qint64>([](SoundPlayback &o) { return o.length(); });
}

int MediaDevice::sampleRate() const
{
    return isSequencer() ? 0 : call<int>([](SoundPlayback &o) { return o.format().sampleRate; });
}

int MediaDevice::bitsPerSample() const
{
    return isSequencer() ? 0 : call<int>([](SoundPlayback &o) { return o.format().bitsPerSample; });
}

int MediaDevice::channels() const
{
    return isSequencer() ? 0 : call<int>([](SoundPlayback &o) { return o.format().channels; });
}

qint64 MediaDevice::bytesPerSecond() const
{
    return isSequencer() ? 0 : call<qint64>([](SoundPlayback &o) { return o.format().bytesPerSecond; });
}

bool MediaDevice::isSequencer() const
{
    return m_type == kSequencerType;
}

QString MediaDevice::file() const
{
    return call<QString>([](SoundPlayback &o) { return o.path(); });
}

QString MediaDevice::product() const
{
    return m_type.isEmpty() ? QString() : call<QString>([](SoundPlayback &o) { return o.productName(); });
}
