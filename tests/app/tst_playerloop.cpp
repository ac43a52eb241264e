// Loop mode in the main window, heard on a null sink left as the sound
// server makes it (asleep while nothing plays, as on a desktop): a sound
// played round and round has no break between its passes.
#include "app/commands/commandregistry.h"
#include "app/player/mediadevice.h"
#include "app/player/soundplayer.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "soundsupport.h"
#include "windowsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using MainWindowSupport::triggerMenuItem;

class tst_playerloop : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QString m_second;  // 1 s of 440 Hz at half of full scale
    QString m_renderError;
    SoundSupport::Server m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_second = m_dir.filePath(QStringLiteral("second.wav"));
        m_renderError = SoundSupport::renderTone(m_dir.path(), m_second, 1, 440, 0.5);
    }
    void init() { WindowSupport::resetState(m_dir.path(), m_boxes); }
    void cleanupTestCase() { m_server.stop(); }

    // The passes follow each other at once: what the sound server received
    // over three passes has no silence longer than the player's buffer (with
    // a margin for a busy machine).
    void loopsWithoutABreak()
    {
        KANTREL_NEED(m_renderError);
        const QString serverError = m_server.start(m_dir.path(), false);
        KANTREL_NEED(serverError);
        const QString recording = m_dir.filePath(QStringLiteral("looped.wav"));
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");

        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Player"), QStringLiteral("Loop mode")}));
        MediaDevice *device = w.soundPlayer()->device();
        w.soundPlayer()->openSound(m_second);
        QCOMPARE(device->mode(), MediaDevice::Mode::Playing);
        QVERIFY(m_boxes.isEmpty());

        int rounds = 0;
        qint64 last = 0;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                      const qint64 now = device->position();
                                      if (now < last - 500)
                                          ++rounds;
                                      last = now;
                                      return rounds >= 3;
                                  }()),
                                 30000);
        QCOMPARE(device->mode(), MediaDevice::Mode::Playing);
        QVERIFY(triggerMenuItem(w, {QStringLiteral("Player"), QStringLiteral("Stop")}));
        QTest::qWait(300);
        m_server.stopRecording();

        int rate = 0;
        const std::vector<float> heard = SoundSupport::firstChannel(recording, &rate);
        QVERIFY2(!heard.empty(), "nothing was recorded");
        const SoundSupport::ToneMeasure m = SoundSupport::measureTone(heard, rate);
        const SoundSupport::QuietMeasure quiet = SoundSupport::measureQuiet(heard, rate);
        const QString measured = QStringLiteral("%1 s from first to last sound, rms %2, silences of %3 s "
                                                "(the longest %4 s)")
                                     .arg(m.seconds)
                                     .arg(m.rms)
                                     .arg(quiet.total)
                                     .arg(quiet.longest);
        qInfo("%s", qPrintable(measured));
        // More than two passes: the sound went round at least twice.
        QVERIFY2(m.seconds > 2.1, qPrintable(measured));
        QVERIFY2(quiet.longest < 0.3, qPrintable(measured));
        QVERIFY2(qAbs(m.rms - 0.5 / M_SQRT2) < 0.04, qPrintable(measured));
    }
};

QTEST_MAIN(tst_playerloop)
#include "tst_playerloop.moc"
