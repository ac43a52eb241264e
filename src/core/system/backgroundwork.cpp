#include "core/system/backgroundwork.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

namespace BackgroundThreads {

namespace {

// More threads than ever work at once: a task starts when it is given.
constexpr int kMaxThreads = 64;

QThreadPool *pool()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return QThreadPool::globalInstance();
    // A child of the application, which ends it, waiting for its threads.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    static QPointer<QThreadPool> threads;
    if (!threads || threads->parent() != app) {
        threads = new QThreadPool(app);
        threads->setObjectName(QStringLiteral("background work"));
        threads->setMaxThreadCount(kMaxThreads);
    }
    return threads;
}

} // namespace

void start(std::function<void()> task)
{
    pool()->start(std::move(task));
}

} // namespace BackgroundThreads
