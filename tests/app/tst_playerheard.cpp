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
    void cleanup() { m_server.stopRecording(); }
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
        const qint64 before = slider->value();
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
        // What the sound output held is heard first, and then the sound
        // from as far past the place clicked as that lasted: what is heard
        // moves from the slider's place to the place clicked. The click
        // lands on a slider that the position timer moves: to within a tick.
        const qint64 place = target * kRate / 1000;
        size_t after = 1;
        while (after < runs.size() && runs[after].first < place - kRate / 10)
            ++after;
        QVERIFY2(after < runs.size(), qPrintable(heard));
        QVERIFY2(runs[after].first < place + kRate * 7 / 10, qPrintable(heard));
        const qint64 silence = runs[after].at - runs[after - 1].at - runs[after - 1].frames;
        QVERIFY2(silence < kRate * 3 / 10, qPrintable(heard));
        const qint64 wouldBe = runs[after - 1].end() + silence;
        const qint64 moved = (runs[after].first - wouldBe) * 1000 / kRate;
        QVERIFY2(qAbs(moved - (target - before)) <= 120,
                 qPrintable(QStringLiteral("heard to move by %1 ms for a click from %2 ms: %3").arg(moved).arg(before).arg(heard)));
    }

    // A key on the slider while the sound plays (Right, a second; Left,
    // back a second): what is heard moves by that step from where it was,
    // though what the sound output held before the new place is heard first.
    void keyStepMovesWhatIsHeardByTheStep_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("step");  // ms
        QTest::addRow("Right") << int(Qt::Key_Right) << qint64(1000);
        QTest::addRow("Left") << int(Qt::Key_Left) << qint64(-1000);
    }

    void keyStepMovesWhatIsHeardByTheStep()
    {
        QFETCH(int, key);
        QFETCH(qint64, step);
        const QString recording = recordingPath();
        QVERIFY2(m_server.startRecording(recording), "parecord did not start");
        MainWindow w;
        QVERIFY(WindowSupport::showWindow(w));
        w.soundPlayer()->openSound(m_long);
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= 2000, 10000);

        QSlider *slider = w.soundPlayer()->bar()->positionSlider();
        slider->setFocus();
        const qint64 before = slider->value();
        QTest::keyClick(slider, Qt::Key(key));
        const qint64 target = slider->value();
        QVERIFY2(target - before == qBound<qint64>(-before, step, 6000 - before),
                 qPrintable(QStringLiteral("%1 to %2").arg(before).arg(target)));
        QCOMPARE(device(w)->mode(), MediaDevice::Mode::Playing);
        // The slider shows the place heard: it goes on from the place asked,
        // never back to where the sound was.
        QTest::qWait(200);
        const qint64 shown = device(w)->position();
        QVERIFY2(shown >= target - 5 && shown < target + 600, qPrintable(QStringLiteral("%1 after a step to %2").arg(shown).arg(target)));
        QTRY_VERIFY_WITH_TIMEOUT(device(w)->position() >= qMin<qint64>(target + 800, 5900), 10000);
        QVERIFY(triggerMenuItem(w, kStop));
        QTest::qWait(300);
        m_server.stopRecording();

        const std::vector<CountedRun> runs = heardRuns(recording);
        const QString heard = describe(runs);
        qInfo("step from %lld ms to %lld ms: %s", before, target, qPrintable(heard));
        // The run the step ends and the one it begins: where the sound was
        // heard to go had it played on, and where it was heard to go on.
        const qint64 place = target * kRate / 1000;
        size_t after = 1;
        while (after < runs.size() && qAbs(runs[after].first - place) > kRate * 6 / 10)
            ++after;
        QVERIFY2(after < runs.size(), qPrintable(heard));
        const CountedRun &was = runs[after - 1];
        const CountedRun &now = runs[after];
        const qint64 wouldBe = was.end() + (now.at - was.at - was.frames);
        const qint64 moved = (now.first - wouldBe) * 1000 / kRate;
        // The slider's value is the place heard at the last tick of the
        // position timer, at most 50 ms before the key.
        QVERIFY2(moved >= step - 120 && moved <= step + 60,
                 qPrintable(QStringLiteral("heard to move by %1 ms: %2").arg(moved).arg(heard)));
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
