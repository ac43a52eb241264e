// The sound player in the main window: its band, the Player menu, its keys
// and buttons, the Play button armed with the document's own sound file,
// the position slider and time label, the end of a play, files that cannot
// be played, the operations on the sound file and the mixer. The tests that
// play start a private sound server with a null sink; the one that listens
// records the sink's monitor and compares what was heard with what played.
#include "app/commands/commandregistry.h"
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "app/player/soundplayer.h"
#include "core/settings/settings.h"
#include "core/system/desktop.h"
#include "editor/editorcontrol.h"
#include "filecommandsupport.h"
#include "inputboxes.h"
#include "mainwindowsupport.h"
#include "midisupport.h"
#include "needs.h"
#include "soundsupport.h"
#include "windowsupport.h"

#include <QDirIterator>
#include <QLabel>
#include <QRegularExpression>
#include <QLocale>
#include <QSlider>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

using namespace FileCommandSupport;
using MainWindowSupport::menuItem;
using MainWindowSupport::triggerMenuItem;

namespace {

QStringList playerItem(const QString &caption) { return {QStringLiteral("Player"), caption}; }
QStringList shellItem(const QString &caption)
{
    return {QStringLiteral("Player"), QStringLiteral("Shell operation"), caption};
}

const QStringList kPlay = playerItem(QStringLiteral("Play/Restart"));
const QStringList kPause = playerItem(QStringLiteral("Pause/Resume"));
const QStringList kStop = playerItem(QStringLiteral("Stop"));
const QStringList kLoop = playerItem(QStringLiteral("Loop mode"));
const QStringList kOpenSound = playerItem(QStringLiteral("Open soundfile..."));
const QStringList kVolume = playerItem(QStringLiteral("Volume control..."));

} // namespace

class tst_mainwindowplayer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    Answers m_answers;
    QString m_long;   // 4 s of 440 Hz at half of full scale
    QString m_tone;   // 1.5 s
    QString m_renderError;
    SoundSupport::Server m_server;
    QString m_serverError;
    QStringList m_started;  // "program arg arg" of the mixer started
    InputBoxes m_inputs;
    bool m_startSucceeds = true;
    int m_folderNumber = 0;

    // Empty when the tones were rendered and the sound server runs; else why not.
    QString cannotPlay() const
    {
        if (!m_renderError.isEmpty())
            return QStringLiteral("no rendered tone: ") + m_renderError;
        if (!m_serverError.isEmpty())
            return QStringLiteral("cannot play for real: ") + m_serverError;
        return QString();
    }

    // A folder of this test alone.
    QString newFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("t%1").arg(++m_folderNumber));
        QDir().mkpath(folder);
        return folder;
    }

    // A document in folder, with a copy of sound beside it under its name
    // when sound is given; the document's path.
    QString document(const QString &folder, const QString &name, const QString &sound = QString())
    {
        const QString path = folder + QLatin1Char('/') + name;
        writeFile(path, "instr 1\nendin\n");
        if (!sound.isEmpty())
            QFile::copy(sound, folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".wav"));
        return path;
    }

    static SoundPlayer *player(MainWindow &w) { return w.soundPlayer(); }
    static MediaDevice::Mode mode(MainWindow &w) { return w.soundPlayer()->device()->mode(); }
    static QSlider *slider(MainWindow &w) { return w.soundPlayer()->bar()->positionSlider(); }
    static QLabel *timeLabel(MainWindow &w) { return w.soundPlayer()->bar()->timeLabel(); }
    static QToolButton *button(MainWindow &w, const char *key)
    {
        return w.soundPlayer()->bar()->button(QLatin1String(key));
    }

    // Whether the menu item is enabled as the user finds it when the menu
    // opens.
    static bool itemEnabled(MainWindow &w, const QStringList &path)
    {
        for (qsizetype depth = 1; depth < path.size(); ++depth)
            Q_EMIT menuItem(w, path.mid(0, depth))->menu()->aboutToShow();
        QAction *item = menuItem(w, path);
        return item && item->isEnabled();
    }

    static void showActive(MainWindow &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.editor()->setFocus();
    }

    // Opens a copy of sound through Player > Open soundfile and waits until
    // it plays; the copy's path.
    QString openAndPlay(MainWindow &w, const QString &sound, const QString &name = QStringLiteral("s.wav"))
    {
        const QString path = newFolder() + QLatin1Char('/') + name;
        QFile::copy(sound, path);
        m_answers.choices << path;
        if (!triggerMenuItem(w, kOpenSound) || mode(w) != MediaDevice::Mode::Playing)
            return QString();
        return path;
    }

    // The place the trash keeps a file of this name, when it holds one.
    static QString trashedFile(const QString &name, const QString &from)
    {
        const QStringList trashes{
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"),
            QStorageInfo(from).rootPath() + QStringLiteral("/.Trash-%1").arg(getuid()),
            QStorageInfo(from).rootPath() + QStringLiteral("/.Trash/%1").arg(getuid()),
        };
        for (const QString &trash : trashes) {
            const QString file = trash + QStringLiteral("/files/") + name;
            if (QFileInfo::exists(file))
                return file;
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // No desktop session: the properties window cannot be asked for.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kantrel-test-bus");
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        m_renderError = SoundSupport::renderTone(m_dir.path(), m_long, 4, 440, 0.5);
        if (m_renderError.isEmpty())
            m_renderError = SoundSupport::renderTone(m_dir.path(), m_tone, 1.5, 440, 0.5);
        m_serverError = m_server.start(m_dir.path());
        Platform::desktopServices().startDetached = [this](const QString &program, const QStringList &args, const QString &) {
            m_started << (QStringList{program} + args).join(QLatin1Char(' '));
            return m_startSucceeds;
        };
    }
    void cleanupTestCase() { m_server.stop(); }
    void init()
    {
        m_answers = Answers();
        m_answers.install(m_dir.path());
        m_started.clear();
        m_inputs = InputBoxes();
        m_inputs.install();
        m_startSucceeds = true;
        qunsetenv("SFDIR");
        qunsetenv("SSDIR");
    }
    void cleanup()
    {
        Answers::uninstall();
        InputBoxes::uninstall();
    }

    // The band holds the player bar; View > Workspace > Player shows and
    // hides it. With nothing open only Play/Restart, Loop mode, Open
    // soundfile and Volume control can be used.
    void bandAndCommandsAtStart()
    {
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        PlayerBar *bar = w.soundPlayer()->bar();
        QVERIFY(w.playerBandHost()->isAncestorOf(bar));
        QVERIFY(bar->isVisible());
        for (const QStringList &item : {kPlay, kLoop, kOpenSound, kVolume})
            QVERIFY2(itemEnabled(w, item), qPrintable(item.last()));
        for (const QStringList &item : {kPause, kStop, shellItem(QStringLiteral("Move to...")),
                                        shellItem(QStringLiteral("Copy to...")), shellItem(QStringLiteral("Rename...")),
                                        shellItem(QStringLiteral("Delete...")), shellItem(QStringLiteral("Properties"))})
            QVERIFY2(!itemEnabled(w, item), qPrintable(item.last()));
        QVERIFY(button(w, "play")->isEnabled());
        QVERIFY(button(w, "loop")->isEnabled());
        QVERIFY(!button(w, "pause")->isEnabled());
        QVERIFY(!button(w, "stop")->isEnabled());
        QVERIFY(!slider(w)->isEnabled());
        QVERIFY(!timeLabel(w)->isEnabled());
        QCOMPARE(button(w, "play")->toolTip(), QStringLiteral("Play/Restart"));
        QCOMPARE(timeLabel(w)->toolTip(), QStringLiteral("Elapsed Time"));

        const QStringList showPlayer{QStringLiteral("View"), QStringLiteral("Workspace"), QStringLiteral("Player")};
        QVERIFY(triggerMenuItem(w, showPlayer));
        QVERIFY(!bar->isVisible());
        QVERIFY(!w.action(CommandId::ShowPlayer)->isChecked());
        QVERIFY(triggerMenuItem(w, showPlayer));
        QVERIFY(bar->isVisible());

        // Loop mode: the menu's check mark and the pressed loop button.
        QVERIFY(triggerMenuItem(w, kLoop));
        QVERIFY(w.action(CommandId::LoopMode)->isChecked());
        QVERIFY(button(w, "loop")->isChecked());
        QTest::mouseClick(button(w, "loop"), Qt::LeftButton);
        QVERIFY(!w.action(CommandId::LoopMode)->isChecked());
        QVERIFY(!button(w, "loop")->isChecked());
    }

    // Opening a document, or saving it under a name, looks for its sound
    // file without asking and shows on the Play button whether it has one;
    // a new document leaves the button as it was.
    void playButtonShowsTheDocumentsSound_data()
    {
        QTest::addColumn<QString>("how");       // "open" or "save"
        QTest::addColumn<QString>("document");  // in doc/
        QTest::addColumn<QStringList>("sounds");
        QTest::addColumn<QString>("found");     // relative; "" for none
        QTest::addRow("beside the document") << "open" << "x.csd" << QStringList{"doc/x.wav"} << "doc/x.wav";
        QTest::addRow("in the SFDIR folder before an aif beside it")
            << "open" << "x.csd" << QStringList{"doc/x.aif", "sf/x.wav"} << "sf/x.wav";
        QTest::addRow("in the SSDIR folder") << "open" << "x.orc" << QStringList{"ss/x.aiff"} << "ss/x.aiff";
        QTest::addRow("none") << "open" << "x.csd" << QStringList{"doc/y.wav", "sf/x.mp3"} << "";
        QTest::addRow("saved under a name with a sound beside it")
            << "save" << "y.sco" << QStringList{"doc/y.aif"} << "doc/y.aif";
        QTest::addRow("saved under a name without one") << "save" << "y.sco" << QStringList{} << "";
    }
    void playButtonShowsTheDocumentsSound()
    {
        QFETCH(QString, how);
        QFETCH(QString, document);
        QFETCH(QStringList, sounds);
        QFETCH(QString, found);
        const QString root = newFolder();
        for (const char *sub : {"doc", "sf", "ss"})
            QDir(root).mkpath(QLatin1String(sub));
        qputenv("SFDIR", QFile::encodeName(root + QStringLiteral("/sf")));
        qputenv("SSDIR", QFile::encodeName(root + QStringLiteral("/ss")));
        for (const QString &sound : sounds)
            writeFile(root + QLatin1Char('/') + sound, "RIFF");

        MainWindow w;
        const QString path = root + QStringLiteral("/doc/") + document;
        if (how == QLatin1String("open")) {
            writeFile(path, "instr 1\nendin\n");
            QVERIFY(w.openFile(path));
        } else {
            w.editor()->setText(QStringLiteral("i1 0 1\n"));
            QVERIFY(w.saveFile(path));
        }
        const QString tip = found.isEmpty() ? QStringLiteral("Play/Restart")
                                            : QStringLiteral("Play ") + root + QLatin1Char('/') + found;
        QCOMPARE(button(w, "play")->toolTip(), tip);
        QCOMPARE(w.soundPlayer()->bar()->playButtonPicture(),
                 found.isEmpty() ? QStringLiteral("play") : QStringLiteral("playable"));
        // Looking is all: nothing was asked and nothing plays.
        QVERIFY(m_answers.dialogs.isEmpty());
        QCOMPARE(mode(w), MediaDevice::Mode::Closed);

        w.newFile(QString(), DocTypes::TypeOrchestra);
        QCOMPARE(button(w, "play")->toolTip(), tip);
    }

    // Play/Restart with nothing to play: an untitled document asks nothing;
    // a document whose sound is not found asks for one in its folder, and
    // cancelling leaves the plain Play button.
    void playWithNothingToPlay()
    {
        MainWindow w;
        QVERIFY(triggerMenuItem(w, kPlay));
        QVERIFY(m_answers.dialogs.isEmpty());
        QVERIFY(m_answers.boxes.isEmpty());
        QCOMPARE(mode(w), MediaDevice::Mode::Closed);

        // The sound was there when the document opened, and is gone now.
        const QString folder = newFolder();
        const QString doc = document(folder, QStringLiteral("x.csd"));
        writeFile(folder + QStringLiteral("/x.wav"), "RIFF");
        QVERIFY(w.openFile(doc));
        QCOMPARE(w.soundPlayer()->bar()->playButtonPicture(), QStringLiteral("playable"));
        QFile::remove(folder + QStringLiteral("/x.wav"));
        QVERIFY(triggerMenuItem(w, kPlay));
        QCOMPARE(m_answers.dialogs.size(), 1);
        QCOMPARE(m_answers.dialogs[0].title, QStringLiteral("Select a soundfile"));
        QCOMPARE(m_answers.dialogs[0].folder, folder);
        QCOMPARE(mode(w), MediaDevice::Mode::Closed);
        QCOMPARE(button(w, "play")->toolTip(), QStringLiteral("Play/Restart"));
        QCOMPARE(w.soundPlayer()->bar()->playButtonPicture(), QStringLiteral("play"));
        QVERIFY(m_answers.boxes.isEmpty());
    }

    // Files that cannot be played (MIDI files with no notes, damaged or that
    // are no MIDI files, video, MPEG that is no sound, text under a sound's
    // name) are refused with the device's message saying why, in one
    // sentence with the sound library's reason, the status line ends in
    // " - cannot load" and the controls stay off.
    void filesThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::addRow("MIDI with no notes") << "m.mid"
                                            << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0", 26)
                                            << "The file cannot be played (the MIDI file holds no notes).";
        // The slowest tempo and a wait of years before the note's end.
        QTest::addRow("MIDI whose timing is damaged")
            << "d.mid"
            << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x01MTrk\0\0\0\x16"
                          "\x00\xFF\x51\x03\xFF\xFF\xFF\x00\x90\x3C\x64\xFF\xFF\xFF\x7F\x80\x3C\x00\x00\xFF\x2F\x00",
                          44)
            << "The file cannot be played (the MIDI file's timing is damaged: it would last longer than a day).";
        QTest::addRow("text named .mid") << "t.mid" << QByteArray("not a tune\n")
                                         << "The file cannot be played (it is not a MIDI file).";
        QTest::addRow("RMID without its MIDI file") << "m.rmi" << QByteArray("RIFF\x1a\0\0\0RMIDdata", 16)
                                                    << "The file cannot be played (it is not a MIDI file).";
        QTest::addRow("MPEG that is no sound") << "a.mp3" << QByteArray("ID3\x03\0\0\0\0\0\0not an mpeg stream", 28)
                                               << "";
        QTest::addRow("video") << "v.avi" << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << "";
        QTest::addRow("QuickTime") << "q.mov" << QByteArray("\0\0\0\x14" "ftypqt  ", 12) << "";
        QTest::addRow("text under a wave's name") << "t.wav" << QByteArray("not a sound\n") << "";
    }
    void filesThatCannotBeOpened()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString path = newFolder() + QLatin1Char('/') + name;
        writeFile(path, bytes);
        MainWindow w;
        m_answers.choices << path;
        QVERIFY(triggerMenuItem(w, kOpenSound));
        QCOMPARE(m_answers.boxes.size(), 1);
        const QString text = m_answers.boxes[0].text;
        if (!why.isEmpty())
            QCOMPARE(text, why);
        // One sentence, whatever the library said: it begins the player's
        // way, ends once, and no capital follows a colon.
        QVERIFY2(text.startsWith(QLatin1String("The file cannot be played (")), qPrintable(text));
        QVERIFY2(text.endsWith(QLatin1String(").")), qPrintable(text));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[.!?]\\s|:\\s*[A-Z][a-z]"))), qPrintable(text));
        QVERIFY2(text.count(QLatin1Char(':')) <= 1, qPrintable(text));
        QVERIFY(m_answers.boxes[0].kind.icon == Platform::MessageIcon::Warning);
        QCOMPARE(w.statusText(), path + QStringLiteral(" - cannot load"));
        QCOMPARE(mode(w), MediaDevice::Mode::Closed);
        QVERIFY(!slider(w)->isEnabled());
        QVERIFY(!itemEnabled(w, kStop));
        QVERIFY(!itemEnabled(w, kPause));
        QVERIFY(!itemEnabled(w, shellItem(QStringLiteral("Delete..."))));
    }

    // A MIDI file plays like a sound file, through the same controls; its
    // status line names the synthesizer where a sound file's format is,
    // and gives no rate.
    void midiFilePlaysWithItsStatusLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addRow("format 1 .mid") << "tune.mid" << 1;
        QTest::addRow("format 0 under an unknown extension") << "tune.seq" << 0;
    }
    void midiFilePlaysWithItsStatusLine()
    {
        KANTREL_NEED(cannotPlay());
        KANTREL_NEED(Needs::installed(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
                                      QStringLiteral("timgm6mb-soundfont")));
        QFETCH(QString, name);
        QFETCH(int, format);
        const QString path = newFolder() + QLatin1Char('/') + name;
        const QByteArray bytes = MidiSupport::midiFile(MidiSupport::fewNotes(), format);
        writeFile(path, bytes);
        MainWindow w;
        showActive(w);
        m_answers.choices << path;
        QVERIFY(triggerMenuItem(w, kOpenSound));
        QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.boxes.value(0).text));
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        const QString synth = w.soundPlayer()->device()->product();
        QVERIFY2(QRegularExpression(QStringLiteral("^FluidSynth \\d+\\.\\d+")).match(synth).hasMatch(),
                 qPrintable(synth));
        QCOMPARE(w.statusText(), path + QStringLiteral(" - ") + synth + QStringLiteral(" - duration: 0:04 - size: ")
                                     + QString::number(bytes.size()) + QStringLiteral(" bytes"));
        // The last event, and the tail while the last notes die away.
        QVERIFY2(slider(w)->maximum() > 2800 && slider(w)->maximum() <= 2800 + 1500,
                 qPrintable(QString::number(slider(w)->maximum())));
        QVERIFY(slider(w)->isEnabled());
        QVERIFY(itemEnabled(w, kPause));
        QTRY_VERIFY_WITH_TIMEOUT(slider(w)->value() >= 500, 5000);
        QVERIFY(triggerMenuItem(w, kPause));
        QCOMPARE(mode(w), MediaDevice::Mode::Paused);
        QVERIFY(triggerMenuItem(w, kPause));
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        // Played to its end with loop mode off, the player closes.
        QTRY_COMPARE_WITH_TIMEOUT(mode(w), MediaDevice::Mode::Closed, 10000);
        QVERIFY(!slider(w)->isEnabled());
    }

    // Volume control starts the mixer command of the settings, split into
    // a program and its arguments (no shell); one that cannot start is told.
    void volumeControlStartsTheConfiguredMixer_data()
    {
        QTest::addColumn<QString>("setting");  // "<unset>" for the default
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("started");  // "" when nothing may start
        QTest::addRow("the default") << "<unset>" << true << "pavucontrol";
        QTest::addRow("a command with arguments") << "alsamixer-gui --card 1" << true << "alsamixer-gui --card 1";
        QTest::addRow("a quoted program with a blank")
            << "\"/opt/my mixer/mix\" -x;y" << true << "/opt/my mixer/mix -x;y";
        QTest::addRow("empty") << "" << true << "";
        QTest::addRow("a program that does not start") << "gone-mixer" << false << "gone-mixer";
    }
    void volumeControlStartsTheConfiguredMixer()
    {
        QFETCH(QString, setting);
        QFETCH(bool, starts);
        QFETCH(QString, started);
        if (setting != QLatin1String("<unset>"))
            Settings::writeText(SettingKey::VolumeControl, setting);
        m_startSucceeds = starts;
        MainWindow w;
        QVERIFY(triggerMenuItem(w, kVolume));
        QCOMPARE(m_started, started.isEmpty() ? QStringList() : QStringList{started});
        const bool told = !starts || started.isEmpty();
        QCOMPARE(m_answers.texts(), told ? QStringList{QStringLiteral("Cannot start Volume Control. Maybe it's not installed.")}
                                         : QStringList());
    }

    // ---- with a sound server ---------------------------------------------

    // The document's sound plays with F6; its format, duration, size and
    // rate stand in the status line; Shift+F6 and the pause button pause and
    // resume, F6 restarts, the time label switches to the remaining time,
    // Ctrl+F6 stops and closes, and a right click on the band opens the
    // Player menu.
    void playPauseAndStopByKeysAndButtons()
    {
        KANTREL_NEED(cannotPlay());
        const QString folder = newFolder();
        const QString doc = document(folder, QStringLiteral("x.csd"), m_long);
        const QString sound = folder + QStringLiteral("/x.wav");
        MainWindow w;
        showActive(w);
        QVERIFY(w.openFile(doc));
        QCOMPARE(button(w, "play")->toolTip(), QStringLiteral("Play ") + sound);

        QTest::keyClick(w.editor(), Qt::Key_F6);
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        QVERIFY(m_answers.boxes.isEmpty());
        const QString point = QLocale().decimalPoint();
        const QString status = w.statusText();
        QVERIFY2(status.startsWith(sound + QStringLiteral(" - 44100Hz 16bit Stereo - duration: 0:04 - size: 689")),
                 qPrintable(status));
        QVERIFY2(status.endsWith(QStringLiteral("Kb - 172") + point + QStringLiteral("3Kbps")), qPrintable(status));
        QVERIFY(player(w)->isPositionTimerActive());
        QCOMPARE(slider(w)->maximum(), 4000);
        QVERIFY(slider(w)->isEnabled() && timeLabel(w)->isEnabled());
        QVERIFY(button(w, "pause")->isEnabled() && button(w, "stop")->isEnabled());
        QVERIFY(itemEnabled(w, kPause) && itemEnabled(w, kStop));
        QTRY_VERIFY(slider(w)->value() > 200);
        QVERIFY2(timeLabel(w)->text().startsWith(QLatin1String("0:0")), qPrintable(timeLabel(w)->text()));

        QTest::keyClick(w.editor(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(mode(w), MediaDevice::Mode::Paused);
        QVERIFY(!player(w)->isPositionTimerActive());
        const int pausedAt = slider(w)->value();
        QTest::qWait(200);
        QCOMPARE(slider(w)->value(), pausedAt);
        QTest::mouseClick(button(w, "pause"), Qt::LeftButton);
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        QVERIFY(player(w)->isPositionTimerActive());

        // The time label: a click shows the remaining time at once.
        QTest::mouseClick(timeLabel(w), Qt::LeftButton);
        QCOMPARE(timeLabel(w)->toolTip(), QStringLiteral("Remaining Time"));
        QVERIFY2(timeLabel(w)->text() == QLatin1String("0:04") || timeLabel(w)->text() == QLatin1String("0:03"),
                 qPrintable(timeLabel(w)->text()));
        QTest::mouseClick(timeLabel(w), Qt::LeftButton);
        QCOMPARE(timeLabel(w)->toolTip(), QStringLiteral("Elapsed Time"));

        // Restart from the beginning, also from a pause.
        QTRY_VERIFY(w.soundPlayer()->device()->position() > 600);
        QTest::keyClick(w.editor(), Qt::Key_F6, Qt::ShiftModifier);
        QTest::mouseClick(button(w, "play"), Qt::LeftButton);
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        QVERIFY(w.soundPlayer()->device()->position() < 400);

        QTest::mouseClick(w.soundPlayer()->bar(), Qt::RightButton, {}, QPoint(w.soundPlayer()->bar()->width() - 3, 3));
        QTRY_VERIFY(w.playerMenu()->isVisible());
        WindowSupport::closeMenus();

        QTest::keyClick(w.editor(), Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(mode(w), MediaDevice::Mode::Closed);
        QVERIFY(!player(w)->isPositionTimerActive());
        QVERIFY(!slider(w)->isEnabled() && !timeLabel(w)->isEnabled());
        QVERIFY(timeLabel(w)->text().isEmpty());
        QVERIFY(!button(w, "pause")->isEnabled() && !button(w, "stop")->isEnabled());
        QVERIFY(!itemEnabled(w, kPause) && !itemEnabled(w, kStop));
    }

    // Whatever key goes up over the slider while a sound plays, the
    // position is followed again afterwards: a key that moved the slider
    // seeks there, and one that left it where it was (or Shift alone)
    // seeks nothing.
    void sliderKeysNeverLeaveThePositionUnfollowed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fromStart");  // Home first, so the slider stands at 0
        QTest::addColumn<int>("seekTo");      // -1: no seek
        QTest::addRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << false << -1;
        QTest::addRow("a key the slider does not use") << int(Qt::Key_A) << 0 << false << -1;
        QTest::addRow("left arrow at the start") << int(Qt::Key_Left) << 0 << true << -1;
        QTest::addRow("right arrow from the start") << int(Qt::Key_Right) << 0 << true << 1000;
    }
    void sliderKeysNeverLeaveThePositionUnfollowed()
    {
        KANTREL_NEED(cannotPlay());
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, fromStart);
        QFETCH(int, seekTo);
        MainWindow w;
        showActive(w);
        QVERIFY(!openAndPlay(w, m_long).isEmpty());
        // Loop mode keeps a sound that a seek took to its end playing.
        QVERIFY(triggerMenuItem(w, kLoop));
        QTRY_VERIFY(slider(w)->value() > 100);
        slider(w)->setFocus();
        if (fromStart) {
            QTest::keyClick(slider(w), Qt::Key_Home);
            QCOMPARE(slider(w)->value(), 0);
            QVERIFY(w.soundPlayer()->device()->position() < 300);
            QVERIFY(player(w)->isPositionTimerActive());
            // No tick has moved the slider since: it stands at 0.
            QCOMPARE(slider(w)->value(), 0);
        }
        QTest::keyPress(slider(w), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!player(w)->isPositionTimerActive());
        const int held = slider(w)->value();
        QTest::qWait(150);
        QTest::keyRelease(slider(w), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        QVERIFY(player(w)->isPositionTimerActive());
        const qint64 position = w.soundPlayer()->device()->position();
        if (seekTo < 0 && fromStart) {
            // No seek: the sound goes on from the start that Home sought,
            // once it is heard (what the sink held before plays out first).
            QTRY_VERIFY2(w.soundPlayer()->device()->position() >= held + 60,
                         qPrintable(QStringLiteral("%1 %2").arg(held).arg(w.soundPlayer()->device()->position())));
        } else if (seekTo < 0) {
            // No seek: the sound went on from where it was.
            QVERIFY2(position >= held + 60, qPrintable(QStringLiteral("%1 %2").arg(held).arg(position)));
        } else {
            QVERIFY2(position >= seekTo && position < seekTo + 600, qPrintable(QString::number(position)));
        }
        QTRY_VERIFY(slider(w)->value() != held);
    }

    // A click on the slider's groove takes the sound to the place clicked,
    // on a sound shorter than the slider's page as on a longer one, and it
    // plays on from there.
    void clickOnTheGrooveSeeksThere_data()
    {
        QTest::addColumn<bool>("longSound");
        QTest::addColumn<double>("fraction");
        QTest::addRow("short sound, a quarter in") << false << 0.25;
        QTest::addRow("short sound, three quarters in") << false << 0.75;
        QTest::addRow("long sound, three quarters in") << true << 0.75;
    }
    void clickOnTheGrooveSeeksThere()
    {
        KANTREL_NEED(cannotPlay());
        QFETCH(bool, longSound);
        QFETCH(double, fraction);
        MainWindow w;
        showActive(w);
        QVERIFY(!openAndPlay(w, longSound ? m_long : m_tone).isEmpty());
        const qint64 length = w.soundPlayer()->device()->length();
        QVERIFY(length < slider(w)->pageStep() || longSound);
        QVERIFY2(slider(w)->width() > 100, qPrintable(QString::number(slider(w)->width())));
        const QPoint place(int(slider(w)->width() * fraction), slider(w)->height() / 2);
        const qint64 wanted = qint64(length * fraction);
        // The groove's ends and the thumb's half width stand between a place
        // and its time; the sound plays on meanwhile.
        const qint64 slack = length / 10;
        QTest::mouseClick(slider(w), Qt::LeftButton, {}, place);
        const QString got = QStringLiteral("clicked at %1 ms, slider %2, sound at %3")
                                .arg(wanted)
                                .arg(slider(w)->value())
                                .arg(w.soundPlayer()->device()->position());
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        QVERIFY2(qAbs(slider(w)->value() - wanted) < slack, qPrintable(got));
        const qint64 position = w.soundPlayer()->device()->position();
        QVERIFY2(position > wanted - slack && position < wanted + slack + 500, qPrintable(got));
        QVERIFY(player(w)->isPositionTimerActive());
    }

    // Pausing, resuming and seeking keep the end of the play in sight: at
    // the end the sound stops, or with loop mode plays again from the start.
    void endOfPlayAfterPauseResumeAndSeek_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("loop");
        QTest::addRow("pause and resume, then stop at the end") << "pause resume" << false;
        QTest::addRow("pause and resume, then loop") << "pause resume" << true;
        QTest::addRow("seek by key while playing, then stop at the end") << "seek" << false;
        QTest::addRow("seek while paused, resume, then loop") << "pause seek resume" << true;
        QTest::addRow("seek by mouse, then loop") << "click" << true;
    }
    void endOfPlayAfterPauseResumeAndSeek()
    {
        KANTREL_NEED(cannotPlay());
        QFETCH(QString, steps);
        QFETCH(bool, loop);
        MainWindow w;
        showActive(w);
        if (loop)
            QVERIFY(triggerMenuItem(w, kLoop));
        QVERIFY(!openAndPlay(w, m_tone).isEmpty());
        QTest::qWait(150);
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("pause") || step == QLatin1String("resume")) {
                QVERIFY(triggerMenuItem(w, kPause));
                QCOMPARE(mode(w), step == QLatin1String("pause") ? MediaDevice::Mode::Paused
                                                                  : MediaDevice::Mode::Playing);
                QTest::qWait(150);
            } else if (step == QLatin1String("seek")) {
                slider(w)->setFocus();
                QTest::keyClick(slider(w), Qt::Key_Right);
                QVERIFY(w.soundPlayer()->device()->position() >= 1000);
            } else if (step == QLatin1String("click")) {
                QTest::mousePress(slider(w), Qt::LeftButton, {}, QPoint(2, slider(w)->height() / 2));
                QVERIFY(!player(w)->isPositionTimerActive());
                QTest::mouseRelease(slider(w), Qt::LeftButton, {}, QPoint(2, slider(w)->height() / 2));
                QCOMPARE(mode(w), MediaDevice::Mode::Playing);
                QVERIFY(player(w)->isPositionTimerActive());
            }
        }
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        if (loop) {
            // Once past the end, the sound is playing its start again.
            qint64 last = w.soundPlayer()->device()->position();
            bool wrapped = false;
            QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                          const qint64 now = w.soundPlayer()->device()->position();
                                          wrapped = wrapped || now < last - 500;
                                          last = now;
                                          return wrapped;
                                      }()),
                                     5000);
            QCOMPARE(mode(w), MediaDevice::Mode::Playing);
            QVERIFY(slider(w)->isEnabled());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(mode(w), MediaDevice::Mode::Closed, 5000);
            QVERIFY(!slider(w)->isEnabled());
            QVERIFY(!itemEnabled(w, kStop));
        }
    }

    // The Player menu's operations on the sound that is open: copying lets
    // it play on; moving, renaming and deleting stop it first; cancelling
    // changes nothing; the last target folder is remembered.
    void soundFileOperations_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("answer");     // dialog choice or input, relative to the folder; "" cancels
        QTest::addColumn<Platform::MessageAnswer>("boxAnswer"); // for a question
        QTest::addColumn<QStringList>("after");  // the folder's files afterwards
        QTest::addColumn<bool>("plays");         // the sound is still open
        QTest::addColumn<QString>("copyTo");     // "SFCopyTo" afterwards, relative
        const int ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
        const auto yes = Platform::MessageAnswer::Yes, no = Platform::MessageAnswer::No;
        const auto unasked = Platform::MessageAnswer::Cancel; // no question comes
        QTest::addRow("copy to") << "Copy to..." << 0 << "out/c.wav" << unasked << QStringList{"out/c.wav", "s.wav"}
                                 << true << "out";
        QTest::addRow("copy to, cancelled") << "Copy to..." << 0 << "" << unasked << QStringList{"s.wav"} << true << "";
        QTest::addRow("copy to a folder picked with Ctrl")
            << "Copy to..." << ctrl << "out" << unasked << QStringList{"out/s.wav", "s.wav"} << true << "out";
        QTest::addRow("copy to with Ctrl, picker cancelled")
            << "Copy to..." << ctrl << "" << unasked << QStringList{"s.wav"} << true << "";
        QTest::addRow("move to") << "Move to..." << 0 << "out/m.wav" << unasked << QStringList{"out/m.wav"} << false
                                 << "out";
        QTest::addRow("move to, cancelled") << "Move to..." << 0 << "" << unasked << QStringList{"s.wav"} << true << "";
        QTest::addRow("rename") << "Rename..." << 0 << "r.wav" << unasked << QStringList{"r.wav"} << false << "";
        QTest::addRow("rename to the same name") << "Rename..." << 0 << "s.wav" << unasked << QStringList{"s.wav"} << true
                                                 << "";
        QTest::addRow("rename, cancelled") << "Rename..." << 0 << "" << unasked << QStringList{"s.wav"} << true << "";
        QTest::addRow("rename to 260 characters")
            << "Rename..." << 0 << QString(256, QLatin1Char('n')) + QStringLiteral(".wav") << unasked << QStringList{"s.wav"}
            << true << "";
        QTest::addRow("rename to a name the file system refuses")
            << "Rename..." << 0 << QString(255, QLatin1Char('n')) + QStringLiteral(".wav") << unasked << QStringList{"s.wav"}
            << false << "";
        QTest::addRow("delete to the trash") << "Delete..." << 0 << "" << yes << QStringList{} << false << "";
        QTest::addRow("delete, answered no") << "Delete..." << 0 << "" << no << QStringList{"s.wav"} << false << "";
        QTest::addRow("delete for good with Shift") << "Delete..." << shift << "" << yes << QStringList{} << false
                                                    << "";
    }
    void soundFileOperations()
    {
        KANTREL_NEED(cannotPlay());
        QFETCH(QString, item);
        QFETCH(int, modifiers);
        QFETCH(QString, answer);
        QFETCH(Platform::MessageAnswer, boxAnswer);
        QFETCH(QStringList, after);
        QFETCH(bool, plays);
        QFETCH(QString, copyTo);
        // A name of this run alone ("s.wav" in the rows), so that the trash
        // can be searched for it.
        const QString name = QStringLiteral("s-%1.wav").arg(QCoreApplication::applicationPid());
        if (answer == QLatin1String("s.wav"))
            answer = name;
        after.replaceInStrings(QRegularExpression(QStringLiteral("(^|/)s\\.wav$")), QStringLiteral("\\1") + name);
        MainWindow w;
        showActive(w);
        const QString sound = openAndPlay(w, m_long, name);
        QVERIFY(!sound.isEmpty());
        const QString folder = QFileInfo(sound).path();
        QDir(folder).mkpath(QStringLiteral("out"));
        // Paused, so that it stays open however long the operation takes.
        QVERIFY(triggerMenuItem(w, kPause));

        if (item == QLatin1String("Rename..."))
            m_inputs.answer = answer;
        else if (!answer.isEmpty())
            m_answers.choices << folder + QLatin1Char('/') + answer;
        m_answers.answers << boxAnswer;
        if (modifiers)
            QTest::keyPress(&w, modifiers == int(Qt::ControlModifier) ? Qt::Key_Control : Qt::Key_Shift,
                            Qt::KeyboardModifiers(modifiers));
        QVERIFY(triggerMenuItem(w, shellItem(item)));
        if (modifiers)
            QTest::keyRelease(&w, modifiers == int(Qt::ControlModifier) ? Qt::Key_Control : Qt::Key_Shift,
                              Qt::NoModifier);

        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        QCOMPARE(files, after);
        QCOMPARE(mode(w) != MediaDevice::Mode::Closed, plays);
        QCOMPARE(slider(w)->isEnabled(), plays);
        QCOMPARE(Settings::readText(SettingKey::SoundCopyTo),
                 copyTo.isEmpty() ? QString() : folder + QLatin1Char('/') + copyTo);

        if (item == QLatin1String("Rename...")) {
            QCOMPARE(m_inputs.texts(), QStringList{QStringLiteral("Rename|Rename '%1' to:|%1").arg(name)});
            // Only a name the file system refuses is reported: as a rename,
            // the long name shortened so that the box can show its end.
            const bool refused = answer.size() > 255 && answer.size() < 260;
            QCOMPARE(m_answers.boxes.size(), refused ? 1 : 0);
            if (refused)
                QCOMPARE(m_answers.boxes[0].text,
                         QStringLiteral("Cannot rename '%1' to '%2\u2026%3.wav' (259 bytes): File name too long.")
                             .arg(name, QString(20, QLatin1Char('n')), QString(16, QLatin1Char('n'))));
        } else if (item == QLatin1String("Delete...")) {
            QCOMPARE(m_answers.boxes.size(), 1);
            const QString trashed = trashedFile(name, folder);
            if (modifiers) {
                QVERIFY(m_answers.boxes[0].text.contains(QLatin1String("for good")));
                QVERIFY(trashed.isEmpty());
            } else {
                QVERIFY(m_answers.boxes[0].text.contains(QLatin1String("trash")));
                QCOMPARE(!trashed.isEmpty(), boxAnswer == Platform::MessageAnswer::Yes);
            }
            if (!trashed.isEmpty()) {
                QFile::remove(trashed);
                QFile::remove(QFileInfo(trashed).path() + QStringLiteral("/../info/") + name
                              + QStringLiteral(".trashinfo"));
            }
        } else if (item.startsWith(QLatin1String("Copy")) || item.startsWith(QLatin1String("Move"))) {
            QVERIFY(m_answers.boxes.isEmpty());
            if (!modifiers) {
                QCOMPARE(m_answers.dialogs.size(), 2);  // the Open soundfile dialog, then this one
                QCOMPARE(m_answers.dialogs[1].title, item.chopped(3));
                QCOMPARE(m_answers.dialogs[1].proposed, name);
            }
        }
    }

    // Properties asks the desktop's file manager; where there is none the
    // user is told so.
    void propertiesWithoutAFileManager()
    {
        KANTREL_NEED(cannotPlay());
        MainWindow w;
        showActive(w);
        const QString sound = openAndPlay(w, m_long);
        QVERIFY(!sound.isEmpty());
        QVERIFY(triggerMenuItem(w, shellItem(QStringLiteral("Properties"))));
        QCOMPARE(m_answers.boxes.size(), 1);
        QVERIFY2(m_answers.boxes[0].text.startsWith(QStringLiteral("Cannot show the properties of ") + sound),
                 qPrintable(m_answers.boxes[0].text));
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
    }

    // What the sound server receives from Play/Restart is the rendered
    // tone: its length, loudness and pitch, without a gap while the window
    // is busy. Closing the window closes the sound.
    void playsWhatWasRenderedThroughTheWindow()
    {
        KANTREL_NEED(cannotPlay());
        const QString folder = newFolder();
        const QString doc = document(folder, QStringLiteral("x.csd"), m_tone);
        const QString recording = m_dir.filePath(QStringLiteral("recorded.wav"));
        MainWindow w;
        showActive(w);
        QVERIFY(w.openFile(doc));
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        QVERIFY(triggerMenuItem(w, kPlay));
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        QTest::qWait(200);
        // The window is busy (as while a preset waits for its program): the
        // sound goes on.
        QThread::msleep(700);
        QTRY_COMPARE_WITH_TIMEOUT(mode(w), MediaDevice::Mode::Closed, 5000);
        QVERIFY(!slider(w)->isEnabled());
        QTest::qWait(300);
        m_server.stopRecording();

        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        QVERIFY2(!heard.empty(), "nothing was recorded");
        const SoundSupport::ToneMeasure m = SoundSupport::measureTone(heard, rate);
        const QString got = QStringLiteral("%1 s, rms %2, %3 Hz, quietest %4")
                                .arg(m.seconds)
                                .arg(m.rms)
                                .arg(m.hz)
                                .arg(m.quietestWindowRms);
        QVERIFY2(qAbs(m.seconds - 1.5) < 0.1, qPrintable(got));
        QVERIFY2(qAbs(m.rms - 0.5 / M_SQRT2) < 0.04, qPrintable(got));
        QVERIFY2(qAbs(m.hz - 440) < 5, qPrintable(got));
        QVERIFY2(m.quietestWindowRms > 0.3, qPrintable(got));

        QVERIFY(triggerMenuItem(w, kPlay));
        QCOMPARE(mode(w), MediaDevice::Mode::Playing);
        w.close();
        QCOMPARE(mode(w), MediaDevice::Mode::Closed);
    }
};

QTEST_MAIN(tst_mainwindowplayer)
#include "tst_mainwindowplayer.moc"
