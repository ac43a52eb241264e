#include "app/player/mediadevice.h"
#include "soundsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// With no sound server to reach, playing fails with a message that says so,
// the file stays open and stopped, and nothing crashes.
class tst_soundserverabsent : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void playingSaysThereIsNoSoundServer()
    {
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        const QString error = SoundSupport::renderTone(m_dir.path(), tone, 0.5, 440, 0.5);
        if (!error.isEmpty())
            QSKIP(qPrintable(error));
        MediaDevice device;
        QSignalSpy finished(&device, &MediaDevice::playFinished);
        QVERIFY(device.open(tone));
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!device.play(true));
            QCOMPARE(device.error(), MediaDevice::Error::OutputUnavailable);
            QVERIFY2(device.errorString().contains(QLatin1String("sound server")), qPrintable(device.errorString()));
            QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        }
        QVERIFY(device.pause() == false);
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
        device.close();
        QCOMPARE(device.mode(), MediaDevice::Mode::Closed);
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
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + config.filePath(QStringLiteral("no-server"))).toLocal8Bit());
    QApplication app(argc, argv);
    tst_soundserverabsent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundserverabsent.moc"
