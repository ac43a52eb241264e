/*
 * Runs a function on another thread and hands its result back in one of two ways: the caller's
 * take() blocks until the result is ready, or a callback is told on the receiver's thread. Work
 * lambdas record their thread or block on a semaphore gate that the test opens, so the test
 * decides when each work ends. The data-driven case moves the receiver on in one of five ways,
 * before or after the work finishes, and expects no stale notice while a later start is still
 * told. Semaphores sit in shared_ptrs because the work lambdas hold copies that may outlive the
 * test's locals.
 */
#include "core/system/backgroundwork.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

// Work done in a background thread: where and when its result comes back.
// A work is held at a gate until the test opens it; "ended" is released once
// the work's thread has let go of it, after its end has been posted.
class tst_backgroundwork : public QObject
{
    Q_OBJECT
public:
    // Each row of the data-driven test applies one of these, either while the work still waits at
    // its gate or after it has ended.
    enum class MoveOn { DestroyReceiver, StartAgain, Cancel, DestroyWork, Take };
    Q_ENUM(MoveOn)

private:
    // Released when the last copy of the returned token is gone.
    static std::shared_ptr<void> endToken(const std::shared_ptr<QSemaphore> &ended)
    {
        // The pointer itself is null and only the deleter matters: a token captured in a work's
        // lambda releases ended on whichever thread destroys that lambda.
        return std::shared_ptr<void>(nullptr, [ended](void *) { ended->release(); });
    }

private Q_SLOTS:
    void resultComesBackOnTheReceiversThread()
    {
        QObject receiver;
        BackgroundWork<QString> work;
        // Atomic because the work thread writes it while the test thread reads it.
        std::atomic<QThread *> workThread = nullptr;
        QThread *toldIn = nullptr;
        int told = 0;
        std::optional<QString> result;
        // The callback takes the result itself, so the work must be empty afterwards, as checked
        // below.
        work.start(
            [&workThread] {
                workThread = QThread::currentThread();
                return QStringLiteral("done");
            },
            &receiver, [&] {
                ++told;
                toldIn = QThread::currentThread();
                result = work.take();
            });
        QVERIFY(work.isValid());
        // QTRY_COMPARE runs the event loop, and that is where the posted notice reaches the
        // callback; a plain QCOMPARE would still see 0.
        QTRY_COMPARE(told, 1);
        QVERIFY(workThread.load() != nullptr);
        QVERIFY(workThread.load() != QThread::currentThread());
        QCOMPARE(toldIn, receiver.thread());
        QCOMPARE(result, std::optional<QString>(QStringLiteral("done")));
        // Once taken, nothing is left, so a second take() returns nullopt instead of waiting.
        QVERIFY(!work.isValid());
        QCOMPARE(work.take(), std::nullopt);
    }

    void takeWaitsForTheResult()
    {
        BackgroundWork<int> work;
        // A work never started has nothing to wait for, so take() returns nullopt at once.
        QCOMPARE(work.take(), std::nullopt);
        auto gate = std::make_shared<QSemaphore>();
        work.start([gate] {
            // The work blocks here until the gate is released, so isFinished() must still be false
            // just below.
            gate->acquire();
            return 7;
        });
        QVERIFY(!work.isFinished());
        gate->release();
        // No event loop runs here; take() alone has to wait for the 7.
        QCOMPARE(work.take(), std::optional<int>(7));
    }

    void nothingComesAfterTheReceiverMovedOn_data()
    {
        QTest::addColumn<MoveOn>("moveOn");
        QTest::addColumn<bool>("finishedFirst");
        QTest::addColumn<bool>("workSeesCancel");
        QTest::newRow("receiver destroyed while running") << MoveOn::DestroyReceiver << false << false;
        QTest::newRow("receiver destroyed once finished") << MoveOn::DestroyReceiver << true << false;
        // workSeesCancel is true only where the work is still running when it is restarted,
        // canceled or destroyed; destroying just the receiver leaves the work uncanceled.
        QTest::newRow("started again while running") << MoveOn::StartAgain << false << true;
        QTest::newRow("started again once finished") << MoveOn::StartAgain << true << false;
        QTest::newRow("canceled while running") << MoveOn::Cancel << false << true;
        QTest::newRow("canceled once finished") << MoveOn::Cancel << true << false;
        QTest::newRow("work destroyed while running") << MoveOn::DestroyWork << false << true;
        QTest::newRow("work destroyed once finished") << MoveOn::DestroyWork << true << false;
        QTest::newRow("taken once finished") << MoveOn::Take << true << false;
    }

    void nothingComesAfterTheReceiverMovedOn()
    {
        QFETCH(MoveOn, moveOn);
        QFETCH(bool, finishedFirst);
        QFETCH(bool, workSeesCancel);

        auto receiver = std::make_unique<QObject>();
        auto work = std::make_unique<BackgroundWork<int>>();
        auto gate = std::make_shared<QSemaphore>();
        auto ended = std::make_shared<QSemaphore>();
        auto sawCancel = std::make_shared<std::atomic<bool>>(false);
        int told = 0;
        work->start(
            [gate, sawCancel, token = endToken(ended)](const BackgroundWork<int>::CancelCheck &canceled) {
                gate->acquire();
                *sawCancel = canceled();
                return 1;
            },
            receiver.get(), [&told] { ++told; });
        if (finishedFirst) {
            gate->release();
            // Waiting on ended rather than polling means the result has been posted but not
            // delivered, since no events are processed until sendPostedEvents.
            ended->acquire();
            QVERIFY(work->isFinished());
        }

        int toldAgain = 0;
        auto endedAgain = std::make_shared<QSemaphore>();
        switch (moveOn) {
        case MoveOn::DestroyReceiver: receiver.reset(); break;
        case MoveOn::StartAgain:
            work->start([token = endToken(endedAgain)] { return 2; }, receiver.get(), [&toldAgain] { ++toldAgain; });
            break;
        case MoveOn::Cancel: work->cancel(); break;
        case MoveOn::DestroyWork: work.reset(); break;
        case MoveOn::Take: QCOMPARE(work->take(), std::optional<int>(1)); break;
        }
        if (!finishedFirst) {
            // In running rows the gate opens only after the move, so the work ends after the
            // receiver has moved on.
            gate->release();
            ended->acquire();
        }
        // Delivers anything the work posted; told staying 0 shows that the notice was dropped or
        // never sent.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(told, 0);
        QCOMPARE(sawCancel->load(), workSeesCancel);

        if (moveOn == MoveOn::StartAgain) {
            // The work that superseded it is told as usual.
            endedAgain->acquire();
            QCoreApplication::sendPostedEvents();
            QCOMPARE(toldAgain, 1);
            // The later start's result replaces the first: 2, not 1.
            QCOMPARE(work->take(), std::optional<int>(2));
        }
    }

    void anExceptionEndsTheWorkWithoutResult_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("toldReceiver");
        QTest::newRow("std::exception, told") << true << true;
        QTest::newRow("std::exception, taken") << true << false;
        QTest::newRow("anything else, told") << false << true;
        QTest::newRow("anything else, taken") << false << false;
    }

    void anExceptionEndsTheWorkWithoutResult()
    {
        QFETCH(bool, standard);
        QFETCH(bool, toldReceiver);
        QObject receiver;
        BackgroundWork<int> work;
        // The int return type is written out because neither branch returns a value to deduce it
        // from.
        const auto fail = [standard]() -> int {
            if (standard)
                throw std::bad_alloc();
            throw 7;
        };
        if (toldReceiver) {
            int told = 0;
            work.start(fail, &receiver, [&told] { ++told; });
            // A throwing work still tells its receiver; take() afterwards yields nullopt.
            QTRY_COMPARE(told, 1);
            QVERIFY(work.isFinished());
        } else {
            work.start(fail);
        }
        QCOMPARE(work.take(), std::nullopt);
    }

    void everyWorkStartsAtOnce()
    {
        // More works than the machine has cores, each waiting for all the
        // others to have started.
        const int count = QThread::idealThreadCount() + 2;
        auto running = std::make_shared<QSemaphore>();
        auto gate = std::make_shared<QSemaphore>();
        std::vector<BackgroundWork<bool>> works(count);
        for (BackgroundWork<bool> &work : works) {
            work.start([running, gate] {
                running->release();
                gate->acquire();
                return true;
            });
        }
        // If the wait below fails and the test returns early, the guard opens the gate so the
        // blocked works are not left waiting forever.
        auto open = qScopeGuard([gate, count] { gate->release(count); });
        // This passes only if all count works run at the same time; a work queued behind busy
        // threads could never release running.
        QTRY_COMPARE(running->available(), count);
        open.dismiss();
        gate->release(count);
        for (BackgroundWork<bool> &work : works)
            QCOMPARE(work.take(), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(tst_backgroundwork)
#include "tst_backgroundwork.moc"
