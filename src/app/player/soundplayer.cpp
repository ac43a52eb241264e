/*
 * Drives the media device from the player band and the menu commands. openSound opens a file,
 * tries every device type when the extension names none, fills the status line and starts playing.
 * While a sound plays, a 50 ms timer copies the device position into the slider and the time
 * label. The event filter turns slider keys, mouse releases and focus loss into seeks, and clicks
 * on the label into a switch between elapsed and remaining time. The device's end notice either
 * restarts the sound in loop mode or closes it, and setControlsEnabled keeps the slider, the label
 * and controlsEnabledChanged in step.
 */
#include "app/player/soundplayer.h"

#include "app/widgets/filedialogs.h"
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "core/settings/settings.h"
#include "core/sound/soundfilesearch.h"
#include "core/sound/soundtext.h"
#include "app/widgets/messages.h"
#include "core/system/pathparts.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProcess>
#include <QSlider>
#include <QToolTip>

SoundPlayer::SoundPlayer(PlayerBar *bar, Host host, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_host(std::move(host))
    , m_device(new MediaDevice(this))
{
    // The timer runs only while a sound plays; each timeout polls the device position.
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &SoundPlayer::updatePosition);
    connect(m_device, &MediaDevice::playFinished, this, &SoundPlayer::handlePlayFinished);
    connect(m_bar, &PlayerBar::menuRequested, this, &SoundPlayer::menuRequested);
    QSlider *slider = m_slider = m_bar->positionSlider();
    slider->installEventFilter(this);
    m_time = m_bar->timeLabel();
    m_time->installEventFilter(this);
    // While the thumb is dragged, its value in milliseconds is shown as a time tooltip at the
    // pointer.
    connect(slider, &QSlider::sliderMoved, this, [slider](int value) {
        const QString time = SoundText::timeText(value);
        slider->setToolTip(time);
        QToolTip::showText(QCursor::pos(), time, slider);
    });
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::setLoopAction(QAction *loop)
{
    // The old action's connections to this object are cut, so its toggles no longer reach the
    // device.
    if (m_loop)
        m_loop->disconnect(this);
    m_loop = loop;
    // The device takes the new action's state at once; with no action, loop mode is off.
    m_device->setLooping(loopMode());
    if (loop)
        connect(loop, &QAction::toggled, this, [this](bool on) { m_device->setLooping(on); });
}

bool SoundPlayer::loopMode() const
{
    return m_loop && m_loop->isChecked();
}

void SoundPlayer::warn(const QString &text)
{
    Platform::showMessage(text, Platform::MessageIcon::Warning);
}

void SoundPlayer::openSound(const QString &path)
{
    m_host.setStatus(path + QStringLiteral(" - loading..."));
    // The timer is stopped and the device closed first, so no position from the previous sound
    // reaches the slider.
    m_timer.stop();
    m_device->close();
    bool opened = m_device->open(path);
    // When no type handles the extension, each type is tried in turn. openWithAnyType returns true
    // when none of them opens the file, hence the negation.
    if (!opened && m_device->error() == MediaDevice::Error::UnknownType)
        opened = !openWithAnyType(path);
    if (!opened) {
        // The message is the device's last error, which comes from the last type tried when every
        // type failed.
        warn(m_device->errorString());
        m_host.setStatus(path + QStringLiteral(" - cannot load"));
        setControlsEnabled(false);
        return;
    }
    // What the status line shows is read before playing, so that it is
    // there even when no sound output can be had.
    SoundText::OpenedSound sound;
    sound.path = path;
    sound.sampleRate = m_device->sampleRate();
    sound.bitsPerSample = m_device->bitsPerSample();
    sound.channels = m_device->channels();
    // A sample rate of 0 marks a sequencer file, so the product name is shown instead.
    if (sound.sampleRate == 0)
        sound.product = m_device->product();
    sound.lengthMs = m_device->length();
    sound.fileSize = QFileInfo(path).size();
    sound.bytesPerSecond = m_device->bytesPerSecond();

    setControlsEnabled(true);
    play();
    m_host.setStatus(SoundText::statusLine(sound, QLocale().decimalPoint()));
    // A length of 0 leaves the maximum as it was. Lengths beyond INT_MAX milliseconds, about 24.8
    // days, are clamped to fit the int slider.
    if (sound.lengthMs != 0)
        m_bar->positionSlider()->setMaximum(int(qMin<qint64>(sound.lengthMs, INT_MAX)));
}

bool SoundPlayer::openWithAnyType(const QString &path)
{
    // Types are tried from the highest number down to 1, with the status line naming each one. The
    // first type that opens the file ends the loop.
    for (int number = MediaDevice::typeCount(); number >= 1; --number) {
        const QString name = MediaDevice::typeName(number);
        m_host.setStatus(path + QStringLiteral(" - loading as ") + name + QStringLiteral("..."));
        if (m_device->open(path, name))
            return false;
    }
    return true;
}

void SoundPlayer::play()
{
    // notify true arms the end notice, so handlePlayFinished runs when this play ends.
    if (m_device->play(true)) {
        m_timer.start();
        return;
    }
    // Failures other than a missing output show nothing.
    if (m_device->error() == MediaDevice::Error::OutputUnavailable) {
        warn(m_device->errorString().trimmed());
        // The controls stay as they are: the next Play opens the file again.
        m_device->close();
    }
}

void SoundPlayer::togglePause()
{
    // Closed and Stopped devices are left as they are.
    switch (m_device->mode()) {
    case MediaDevice::Mode::Playing:
        if (m_device->pause()) {
            m_timer.stop();
            // The slider shows, and steps from, the last frame heard.
            updatePosition();
        }
        break;
    case MediaDevice::Mode::Paused:
        if (m_device->resume())
            m_timer.start();
        break;
    default:
        break;
    }
}

void SoundPlayer::stopSound()
{
    // close also disarms the end notice, so a late end of this play is never delivered.
    m_device->stop();
    m_device->close();
    setControlsEnabled(false);
}

void SoundPlayer::setControlsEnabled(bool enabled)
{
    QSlider *slider = m_bar->positionSlider();
    QLabel *time = m_bar->timeLabel();
    if (!enabled) {
        m_timer.stop();
        m_keyDownValue = -1;
        // Focus is handed to the editor before the slider is disabled, when the host supplies
        // focusEditor. m_keyDownValue is reset so a half-done key seek is forgotten.
        if (slider->hasFocus() && m_host.focusEditor)
            m_host.focusEditor();
    }
    // The slider goes back to 0 either way, and controlsEnabledChanged is emitted on every call,
    // even when the state does not change.
    slider->setValue(0);
    slider->setEnabled(enabled);
    time->setEnabled(enabled);
    if (!enabled)
        time->clear();
    m_controlsEnabled = enabled;
    emit controlsEnabledChanged(enabled);
}

void SoundPlayer::handlePlayFinished()
{
    if (loopMode()) {
        // Loop mode came on too late for the device to go round by itself:
        // again from the start; the position timer runs on.
        if (m_device->seekToStart() && m_device->play(true))
            return;
    }
    // A failed restart, or loop mode being off, ends the play: the device closes and the controls
    // are disabled.
    stopSound();
}

void SoundPlayer::updatePosition()
{
    const qint64 position = m_device->position();
    m_bar->positionSlider()->setValue(int(qMin<qint64>(position, INT_MAX)));
    // In remaining mode the label shows length minus position: a sound 60000 ms long at 15000
    // shows 45000 ms left.
    const qint64 shown = m_remaining ? m_device->length() - position : position;
    const QString text = SoundText::timeText(shown);
    // The label is written only when its text changes, though the timer fires every 50 ms.
    if (m_bar->timeLabel()->text() != text)
        m_bar->timeLabel()->setText(text);
}

QString SoundPlayer::openFilePath() const
{
    return m_device->file();
}

// ---- the slider and the time label --------------------------------------

void SoundPlayer::seekToSlider()
{
    // Seeking stops the device: ask first what it was doing.
    const MediaDevice::Mode mode = m_device->mode();
    // seek clamps to the length and stops the device. A sound that was playing is therefore
    // started again through play, which rearms the notice and restarts the timer.
    m_device->seek(m_bar->positionSlider()->value());
    if (mode == MediaDevice::Mode::Playing) {
        play();
    } else if (mode == MediaDevice::Mode::Paused) {
        // A paused sound is played without arming and paused again at once, so it stays paused at
        // the new place, and an armed notice stays armed.
        m_device->play(false);
        m_device->pause();
        m_timer.stop();
    }
}

void SoundPlayer::sliderKeyPressed(bool autoRepeat)
{
    // Keys move the thumb, so the timer is stopped to keep polling from pulling the thumb back to
    // the playing position.
    m_timer.stop();
    // Only the first, non-repeated press records the value; -1 means no key is held.
    if (!autoRepeat && m_keyDownValue < 0)
        m_keyDownValue = m_bar->positionSlider()->value();
}

void SoundPlayer::sliderKeyReleased(int key, bool autoRepeat)
{
    if (autoRepeat)
        return;
    const int before = m_keyDownValue;
    m_keyDownValue = -1;
    // Example: a press at 5000 followed by Right moves the thumb to 6000, so the release seeks to
    // 6000. A release of Shift, or a thumb that ended where it started, only resumes following.
    if (before >= 0 && m_bar->positionSlider()->value() != before && key != Qt::Key_Shift)
        seekToSlider();
    else
        letGoOfSlider();
}

void SoundPlayer::letGoOfSlider()
{
    // Nothing to seek: a playing sound is followed again.
    if (m_device->mode() == MediaDevice::Mode::Playing)
        m_timer.start();
}

void SoundPlayer::toggleTimeMode()
{
    m_remaining = !m_remaining;
    m_bar->timeLabel()->setToolTip(m_remaining ? QStringLiteral("Remaining Time") : QStringLiteral("Elapsed Time"));
    // The label shows the new mode at once, even while the sound is paused or stopped.
    updatePosition();
}

bool SoundPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // The bar's slider and label, while they are whole: one that is being
    // destroyed is no longer a slider or a label and is left alone, as is
    // the bar around it.
    QSlider *slider = qobject_cast<QSlider *>(watched);
    QLabel *time = qobject_cast<QLabel *>(watched);
    // Only m_slider is handled here. Keys track key seeks, focus loss ends one, only left-button
    // presses reach the slider, and left releases seek.
    if (slider && slider == m_slider) {
        switch (event->type()) {
        case QEvent::KeyPress:
            sliderKeyPressed(static_cast<QKeyEvent *>(event)->isAutoRepeat());
            break;
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            sliderKeyReleased(key->key(), key->isAutoRepeat());
            break;
        }
        case QEvent::FocusOut:
            // A key that went down here may come up elsewhere.
            if (m_keyDownValue >= 0)
                sliderKeyReleased(0, false);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Presses with other buttons are eaten, so they neither move nor page the thumb. A
            // left press stops the timer so that polling does not fight the drag.
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return true;
            m_timer.stop();
            break;
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton) {
                emit menuRequested(mouse->globalPosition().toPoint());
                return true;
            }
            // The slider drops its thumb first; then the sound goes there.
            slider->event(event);
            seekToSlider();
            // The release has already been delivered, so it is eaten here to keep the slider from
            // seeing it twice.
            return true;
        }
        case QEvent::ContextMenu:
            return true;
        default:
            break;
        }
    } else if (time && time == m_time) {
        // On the label, a left press tints the text with the highlight colour as feedback; every
        // press is eaten.
        if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                QPalette palette = time->palette();
                palette.setColor(QPalette::WindowText, time->palette().color(QPalette::Highlight));
                time->setPalette(palette);
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton) {
                emit menuRequested(mouse->globalPosition().toPoint());
            } else {
                // Any release but a right one restores the palette and switches between elapsed
                // and remaining time.
                time->setPalette(QPalette());
                toggleTimeMode();
            }
            return true;
        }
        if (event->type() == QEvent::ContextMenu)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- commands ------------------------------------------------------------

QString SoundPlayer::soundFileFilter()
{
    // Names and patterns alternate. They are joined with NUL characters into one string for
    // FileDialogs.
    static const char *const pairs[] = {
        "All supported types", "*.wav;*.aif;*.aiff;*.aifc;*.au;*.snd;*.mp*;*.m3u;*.m1v;*.enc;*.avi;*.mov;*.qt;*.mid;*.rmi",
        "Audio files", "*.wav;*.snd;*.au;*.aif;*.aifc;*.aiff",
        "Wave files", "*.wav",
        "AIFF files", "*.aif;*.aiff;*aifc",
        "QuickTime files", "*.mov;*.qt",
        "Next/Sun files", "*.au;*.snd",
        "MIDI files", "*.mid;*.rmi",
        "MPEG files", "*.mp*;*.m3u;*.m1v",
        "Video for Windows files", "*.avi",
    };
    QStringList parts;
    for (const char *part : pairs)
        parts << QLatin1String(part);
    return parts.join(QChar(0));
}

QString SoundPlayer::searchSoundFile(bool silent)
{
    const QString document = m_host.documentPath ? m_host.documentPath() : QString();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No candidates means there is no document to search beside, so neither the search nor the
    // dialog runs.
    if (SoundFileSearch::candidates(document, environment).isEmpty())
        return QString();  // untitled: nothing to look for, nothing to ask
    const QString found = SoundFileSearch::find(document, environment);
    // silent skips the dialog when nothing is found.
    if (!found.isEmpty() || silent)
        return found;
    QString filter = soundFileFilter();
    return FileDialogs::openFileDialog(PathParts::folder(document), filter,
                                       QStringLiteral("Select a soundfile"), 1, QString());
}

void SoundPlayer::armPlayButton()
{
    // Searches without a dialog. When a file is found, the Play button shows the playable picture
    // and the found path in its tooltip.
    const QString found = searchSoundFile(true);
    if (found.isEmpty())
        m_bar->setPlayButtonLook(QStringLiteral("play"), QStringLiteral("Play/Restart"));
    else
        m_bar->setPlayButtonLook(QStringLiteral("playable"), QStringLiteral("Play ") + found);
}

void SoundPlayer::playOrRestart()
{
    const MediaDevice::Mode mode = m_device->mode();
    // A paused sound also restarts playing from the start.
    if (mode == MediaDevice::Mode::Playing || mode == MediaDevice::Mode::Paused) {
        m_device->seekToStart();
        play();
        return;
    }
    // With nothing playing, the Play look is reset, and the search may ask with a dialog.
    m_bar->setPlayButtonLook(QStringLiteral("play"), QStringLiteral("Play/Restart"));
    const QString path = searchSoundFile(false);
    if (!path.isEmpty())
        openSound(path);
}

void SoundPlayer::openSoundFile()
{
    const QString document = m_host.documentPath ? m_host.documentPath() : QString();
    QString filter = soundFileFilter();
    // With no document, the dialog gets no starting folder.
    const QString folder = document.isEmpty() ? QString() : PathParts::folder(document);
    const QString path = FileDialogs::openFileDialog(folder, filter, QString(), 1, QString());
    if (!path.isEmpty())
        openSound(path);
}

void SoundPlayer::openVolumeControl()
{
    // The setting is split like a shell command line: "mixer -a" gives the program "mixer" and the
    // argument "-a".
    const QStringList words = QProcess::splitCommand(Settings::readText(SettingKey::VolumeControl));
    const bool started = !words.isEmpty() && m_host.startDetached
                         && m_host.startDetached(words.first(), words.mid(1));
    // Starting fails with an empty setting, a host without startDetached, or a false answer from
    // it.
    if (!started)
        warn(QStringLiteral("Cannot start Volume Control. Maybe it's not installed."));
}
