#pragma once

#include <QObject>
#include <QAction>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class MediaDevice;
class PlayerBar;
class QLabel;
class QSlider;
class QWidget;

// The sound player behind the player bar and the Player menu: it opens a
// sound file on the media device and plays it, pauses, resumes, stops and
// loops it, follows its position on the slider and the time label, finds
// the document's own sound file and opens the system's mixer.
//
// The position timer runs only while a sound plays: pausing, stopping, a
// failed opening and a key or button held on the slider stop it, and every
// way of letting go of the slider while the sound plays starts it again.
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    // What the player needs of the window it serves.
    struct Host
    {
        QWidget *window = nullptr;
        // Writes the status line and shows it at once.
        std::function<void(const QString &)> setStatus;
        std::function<void()> focusEditor;
        // The path of the current document (empty when untitled).
        std::function<QString()> documentPath;
        // Starts a program without waiting; false when it cannot start.
        std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    };

    SoundPlayer(PlayerBar *bar, Host host, QObject *parent = nullptr);
    ~SoundPlayer() override;

    MediaDevice *device() const { return m_device; }
    PlayerBar *bar() const { return m_bar; }
    // The loop mode is this action's check mark (and the loop button's);
    // the device follows it, so a looping sound goes round without a break.
    void setLoopAction(QAction *loop);
    bool loopMode() const;

    // Closes what is open, opens path (through every device type when none
    // claims the file by its extension), starts playing it and writes its
    // format, duration, size and rate in the status line. A file that
    // cannot be opened is reported in a box and the status line ends in
    // " - cannot load".
    void openSound(const QString &path);
    // Tries every device type from the last to the first; true when none
    // opened the file.
    bool openWithAnyType(const QString &path);
    // Plays on from the current position, the end notice armed.
    void play();
    // Pauses a playing sound or resumes a paused one.
    void togglePause();
    // Stops and closes the sound and disables the controls.
    void stopSound();
    // Play/Restart: starts the open sound again from its start, or finds the
    // document's sound file (asking when it is not found) and opens it.
    void playOrRestart();
    // Open soundfile: any sound file, chosen in the Open dialog.
    void openSoundFile();
    // Volume control: starts the mixer command of the settings.
    void openVolumeControl();

    // The current document's sound file: beside the document or in the SFDIR
    // and SSDIR folders; when none is found and silent is false, the one the
    // user picks. Empty for an untitled document.
    QString searchSoundFile(bool silent);
    // Shows on the Play button whether the document has a sound file.
    void armPlayButton();

    // Enabled while a sound is open: the slider, the time label, Pause and Stop.
    bool controlsEnabled() const { return m_controlsEnabled; }
    bool isPositionTimerActive() const { return m_timer.isActive(); }
    bool showsRemainingTime() const { return m_remaining; }
    // One tick of the position timer: the slider and the time label follow
    // the device's position.
    void updatePosition();
    // The path of the open sound file, asked of the device; empty when none
    // is open.
    QString openFilePath() const;

    // The filter of the sound-file dialogs.
    static QString soundFileFilter();

signals:
    void controlsEnabledChanged(bool enabled);
    void menuRequested(const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setControlsEnabled(bool enabled);
    void handlePlayFinished();
    void seekToSlider();
    void sliderKeyPressed(bool autoRepeat);
    void sliderKeyReleased(int key, bool autoRepeat);
    void letGoOfSlider();
    void toggleTimeMode();
    void warn(const QString &text);

    PlayerBar *m_bar;
    // The bar's slider and time label, whose events the player watches.
    QSlider *m_slider = nullptr;
    QLabel *m_time = nullptr;
    Host m_host;
    MediaDevice *m_device;
    QPointer<QAction> m_loop;
    QTimer m_timer;
    bool m_controlsEnabled = false;
    bool m_remaining = false;
    // The slider's value when a key went down on it; unset otherwise.
    int m_keyDownValue = -1;
};
