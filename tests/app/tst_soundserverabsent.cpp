/*
 * Playing a rendered tone is checked with no sound server to reach, first on a MediaDevice alone
 * and then through the main window's Player menu, where each failure is caught as a message box by
 * MessageBoxes. Before the application and the tests exist, main writes a PulseAudio client
 * configuration that turns off autospawn and aims PULSE_SERVER at a socket path in a temporary
 * folder where nothing listens. Both tests write their files into the shared m_dir folder.
 */
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "app/player/soundplayer.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "soundsupport.h"
#include "windowsupport.h"

#include <QSlider>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// With no sound server to reach, playing fails with a message that says so,
// the file stays open and stopped, and nothing crashes; in the main window
// Play/Restart says so each time it is asked.
class tst_soundserverabsent : public QObject
{
    Q_OBJECT
private:
    // One folder for both tests; it and the tones written into it last as long as the test object.
    QTemporaryDir m_dir;

private slots:
    void playingSaysThereIsNoSoundServer()
    {
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        const QString error = SoundSupport::renderTone(m_dir.path(), tone, 0.5, 440, 0.5);
        KANTREL_NEED(error);
        MediaDevice device;
        QSignalSpy finished(&device, &MediaDevice::playFinished);
        QVERIFY(device.open(tone));
        // Two tries, because a failed play must leave the device open, stopped and ready to fail
        // the same way again, not in some other state.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!device.play(true));
            QCOMPARE(device.error(), MediaDevice::Error::OutputUnavailable);
            QVERIFY2(device.errorString().contains(QLatin1String("sound server")), qPrintable(device.errorString()));
            QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        }
        QVERIFY(device.pause() == false);
        // The wait lets any queued playFinished arrive before the spy is counted; a failed play
        // must emit none.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
        device.close();
        QCOMPARE(device.mode(), MediaDevice::Mode::Closed);
    }

    void playFromTheWindowSaysThereIsNoSoundServer()
    {
        QStandardPaths::setTestModeEnabled(true);
        MessageBoxes boxes;
        WindowSupport::resetState(m_dir.path(), boxes);
        const QString tone = m_dir.filePath(QStringLiteral("x.wav"));
        const QString error = SoundSupport::renderTone(m_dir.path(), tone, 0.5, 440, 0.5);
        KANTREL_NEED(error);
        const QString doc = m_dir.filePath(QStringLiteral("x.orc"));
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("instr 1\nendin\n");
        f.close();

        MainWindow w;
        QVERIFY(w.openFile(doc));
        const QStringList play{QStringLiteral("Player"), QStringLiteral("Play/Restart")};
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(MainWindowSupport::triggerMenuItem(w, play));
            // Each trigger adds exactly one box, so the count equals the attempt number: 1, then
            // 2.
            QCOMPARE(boxes.count(), attempt);
            QVERIFY2(boxes.texts().last().contains(QLatin1String("sound server")), qPrintable(boxes.texts().last()));
            // The file was read: its format is in the status line.
            QVERIFY2(w.statusText().startsWith(tone + QStringLiteral(" - 44100Hz 16bit Stereo")),
                     qPrintable(w.statusText()));
            // After the failure the device is closed and the position timer is off, yet the
            // controls stay enabled until Stop is chosen.
            QCOMPARE(w.soundPlayer()->device()->mode(), MediaDevice::Mode::Closed);
            QVERIFY(!w.soundPlayer()->isPositionTimerActive());
        }
        // The controls were left on; Stop puts them off.
        QVERIFY(w.soundPlayer()->bar()->positionSlider()->isEnabled());
        QVERIFY(MainWindowSupport::triggerMenuItem(w, {QStringLiteral("Player"), QStringLiteral("Stop")}));
        QVERIFY(!w.soundPlayer()->bar()->positionSlider()->isEnabled());
        MessageBoxes::uninstall();
    }
};

int main(int argc, char **argv)
{
    // No server at this address, and no server started on demand.
    QTemporaryDir config;
    const QString clientConf = config.filePath(QStringLiteral("client.conf"));
    QFile conf(clientConf);
    if (conf.open(QIODevice::WriteOnly))
        conf.write("autospawn = no\n");
    conf.close();
    qputenv("PULSE_CLIENTCONFIG", clientConf.toLocal8Bit());
    // The unix socket named here is never created, so a connection fails at once; autospawn = no
    // keeps a server from being started in its place.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + config.filePath(QStringLiteral("no-server"))).toLocal8Bit());
    QApplication app(argc, argv);
    tst_soundserverabsent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundserverabsent.moc"
