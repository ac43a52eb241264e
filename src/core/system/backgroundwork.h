#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace BackgroundThreads {

// Runs task in a thread of the application's background pool, which the
// application waits for when it ends. Every task starts at once, as in a
// thread of its own: one never waits for others started before it.
void start(std::function<void()> task);

} // namespace BackgroundThreads

// One piece of work done off the window's thread, and its result brought
// back. start() runs the work in a background thread; the result is taken
// where it is needed at once (take() waits for it), or the receiver is told
// on its own thread, through its event loop, that the work has finished.
// The receiver is told nothing when it is gone, or when the work was
// superseded: started again, canceled, taken or destroyed first.
//
// The work may be given a CancelCheck, which turns true once it is
// superseded; what it gives after that is dropped. An exception inside the
// work ends it without a result: it never reaches the event loop.
template <typename T>
class BackgroundWork
{
public:
    using CancelCheck = std::function<bool()>;

    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;
    BackgroundWork(BackgroundWork &&other) noexcept
        : m_future(std::exchange(other.m_future, QFuture<T>())), m_watcher(std::exchange(other.m_watcher, nullptr))
    {
    }
    BackgroundWork &operator=(BackgroundWork &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_future = std::exchange(other.m_future, QFuture<T>());
            m_watcher = std::exchange(other.m_watcher, nullptr);
        }
        return *this;
    }
    ~BackgroundWork() { cancel(); }

    // Starts work, called as work(const CancelCheck &) or work(), in place
    // of the work started before.
    template <typename Work>
    void start(Work work);
    // The same; once it has finished, finished() is called on the thread of
    // receiver, which is this thread.
    template <typename Work>
    void start(Work work, QObject *receiver, std::function<void()> finished);

    // Whether work was started and neither taken nor superseded since.
    bool isValid() const { return m_future.isValid(); }
    bool isFinished() const { return isValid() && m_future.isFinished(); }

    // The result, waiting for the work while it runs; none where the work
    // threw or nothing is started. The work is forgotten.
    std::optional<T> take();

    // The work is superseded by none.
    void cancel();

private:
    QFuture<T> m_future;
    QPointer<QFutureWatcher<T>> m_watcher;
};

template <typename T>
template <typename Work>
void BackgroundWork<T>::start(Work work)
{
    cancel();
    auto promise = std::make_shared<QPromise<T>>();
    m_future = promise->future();
    promise->start();
    BackgroundThreads::start([promise, work = std::move(work)]() mutable {
        try {
            const CancelCheck canceled = [p = promise.get()] { return p->isCanceled(); };
            std::optional<T> result;
            if constexpr (std::is_invocable_v<Work &, const CancelCheck &>)
                result.emplace(work(canceled));
            else
                result.emplace(work());
            if (!promise->isCanceled())
                promise->addResult(std::move(*result));
        } catch (...) {
            // Short of memory, most likely: no result.
        }
        promise->finish();
    });
}

template <typename T>
template <typename Work>
void BackgroundWork<T>::start(Work work, QObject *receiver, std::function<void()> finished)
{
    start(std::move(work));
    // A watcher for this start alone: superseding the work disconnects it,
    // and the receiver's end takes it along.
    auto *watcher = new QFutureWatcher<T>(receiver);
    m_watcher = watcher;
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, finished = std::move(finished)] {
        const std::function<void()> tell = finished;
        watcher->disconnect();
        watcher->deleteLater();
        tell();
    });
    watcher->setFuture(m_future);
}

template <typename T>
std::optional<T> BackgroundWork<T>::take()
{
    std::optional<T> result;
    if (isValid()) {
        m_future.waitForFinished();
        if (m_future.resultCount() > 0)
            result.emplace(m_future.takeResult());
    }
    cancel();
    return result;
}

template <typename T>
void BackgroundWork<T>::cancel()
{
    if (m_watcher) {
        m_watcher->disconnect();
        m_watcher->deleteLater();
    }
    m_watcher = nullptr;
    if (m_future.isValid())
        m_future.cancel();
    m_future = QFuture<T>();
}
