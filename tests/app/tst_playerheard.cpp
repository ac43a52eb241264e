// What the player is heard to play, from a recording of a null sink left as
// the sound server makes it (asleep while nothing plays, as on a desktop):
// the sound played is one whose samples tell their own place, so the
// recording shows which part of it was heard when, what was skipped and
// what was heard twice.
#include "app/commands/commandregistry.h"
#include "app/player/mediadevice.h"
#include "app/player/playerbar.h"
#include "app/player/soundplayer.h"
#include "mainwindowsupport.h"
#include "needs.h"
#include "soundsupport.h"
#include "windowsupport.h"

#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using MainWindowSupport::triggerMenuItem;
using SoundSupport::CountedRun;

namespace {

constexpr int kRate = 44100;
const QStringList kPause = {QStringLiteral("Player"), QStringLiteral("Pause/Resume")};
const QStringList kStop = {QStringLiteral("Player"), QStringLiteral("Stop")};

QString seconds(qint64 frames)
{
    return QString::number(double(frames) / kRate, 'f', 3);
}

// The runs of a recording, with where each follows on from the one before:
// the silence between them and the frames skipped (negative: heard twice).
QString describe(const std::vector<CountedRun> &runs)
{
    QStringList parts;
    for (size_t i = 0; i < runs.size(); ++i) {
        QString part = QStringLiteral("%1..%2 s").arg(seconds(runs[i].first), seconds(runs[i].end()));
        if (i > 0) {
            part += QStringLiteral(" (after %1 s of silence, %2 s skipped)")
                        .arg(seconds(runs[i].at - runs[i - 1].at - runs[i - 1].frames),
                             seconds(runs[i].first - runs[i - 1].end()));
        }
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

class tst_playerheard : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    MessageBoxes m_boxes;
    QString m_long;   // 6 s
    QString m_short;  // 1.5 s
    SoundSupport::Server m_server;
    QString m_serverError;
    int m_recordings = 0;

    QString recordingPath() { return m_dir.filePath(QStringLiteral("heard%1.wav").arg(++m_recordings)); }

    MediaDevice *device(MainWindow &w) { return w.soundPlayer()->device(); }

    // The runs of what was recorded, each long enough to be heard (a few
    // frames of a count can be met by chance where the sound starts or stops).
    static std::vector<CountedRun> heardRuns(const QString &recording)
    {
        std::vector<CountedRun> runs;
        for (const CountedRun &run : SoundSupport::countedRuns(SoundSupport::countedFrames(recording))) {
            if (run.frames >= kRate / 100)
                runs.push_back(run);
        }
        return runs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        m_short = m_dir.filePath(QStringLiteral("short.wav"));
        QVERIFY(SoundSupport::writeCountingSound(m_long, 6));
        QVERIFY(SoundSupport::writeCountingSound(m_short, 1.5));
        m_serverError = m_server.start(m_dir.path(), false);
    }
    void init()
    {
        WindowSupport::resetState(m_dir.path(), m_boxes);
        if (!m_serverError.isEmpty())
            KANTREL_NEED(QStringLiteral("cannot play for real: ") + m_serverError);
    }
    void cleanupTestCase() { m_server.stop(); }

    // A click on the position slider while the sound plays: the sound goes
    // on from the place clicked, after less silence than a start from
    // stopped takes, and what was heard before it is the sound from its
    // start without a break.
    void seekWhilePlayingGoesOnWithoutAGap()
    {
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 1500, 10000);

        QSlider *slider = w.soundPlayer()->bar()->positionSlider();
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        const qint64 target = slider->value();
        QVERIFY2(target > 3000, qPrintable(QString::number(target)));
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= target + 700, 10000);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("seek to %lld ms: %s", target, qPrintable(heard));
        // The click lands on a slider that the position timer moves: the
        // place heard is the slider's, to within a tick.
        const qint64 place = target * kRate / 1000;
        size_t after = 1;
        while (after < runs.size() && runs[after].first < place - kRate / 10)
            ++after;
        QVERIFY2(after < runs.size(), qPrintable(heard));
        QVERIFY2(runs[after].first < place + kRate / 10, qPrintable(heard));
        const qint64 silence = runs[after].at - runs[after - 1].at - runs[after - 1].frames;
        QVERIFY2(silence < kRate * 3 / 10, qPrintable(heard));
    }

    // Pausing and resuming, three times over: the sound goes on from the
    // frame where it stopped, nothing skipped and nothing heard twice.
    void pauseAndResumeLoseNothing()
    {
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QList<qint64> stops;  // where each pause stopped the sound, in ms
        for (const qint64 at : {800, 2100, 3300}) {
            QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= at, 10000);
            QVERIFY(triggerMenuItem(w, kPause));
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Paused);
            QTest::qWait(500);
            stops << device(w)->position();
            QVERIFY(triggerMenuItem(w, kPause));
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        }
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 4500, 10000);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("%s", qPrintable(heard));
        // Where each pause stopped the sound, the sound stops and goes on
        // from the next frame. (A machine too busy to feed the sound server
        // for a moment leaves breaks of its own elsewhere, where the server
        // may drop what came late.)
        for (const qint64 stop : std::as_const(stops)) {
            const QString at = QStringLiteral("paused at %1 ms: %2").arg(stop).arg(heard);
            size_t i = 1;
            while (i < runs.size() && qAbs(runs[i - 1].end() - stop * kRate / 1000) > kRate / 1000)
                ++i;
            QVERIFY2(i < runs.size(), qPrintable(at));
            QVERIFY2(runs[i].first == runs[i - 1].end(), qPrintable(at));
        }
    }

    // With loop mode off a play ends after the sound's last frame was heard,
    // play after play.
    void playEndsAfterTheLastFrame()
    {
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        const int plays = 4;
        for (int play = 0; play < plays; ++play) {
            w.soundPlayer()->openSound(m_short);
            QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
            QTRY_COMPARE_WITH_TIMEOUT(device(w)->mode(), MediaDevice::Mode::Closed, 10000);
            QVERIFY(!w.soundPlayer()->controlsEnabled());
        }
        QTest::qWait(300);
        m_server.stopRecording();

        const qint64 frames = qint64(1.5 * kRate);
        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("%s", qPrintable(heard));
        int ends = 0;
        for (const CountedRun &run : runs)
            ends += run.end() == frames ? 1 : 0;
        QVERIFY2(ends == plays, qPrintable(heard));
    }
};

QTEST_MAIN(tst_playerheard)
#include "tst_playerheard.moc"
