#include "support/SignalWaiter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

namespace kxtest {

bool waitForSignal(QSignalSpy &spy, int count, int timeoutMs)
{
    return waitUntil([&spy, count] { return spy.count() >= count; }, timeoutMs);
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void drainThreads(std::initializer_list<QThread *> threads, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (QThread *thread : threads) {
            if (!thread || thread == QThread::currentThread() || !thread->isRunning())
                continue;
            // The dispatcher lives in the thread: a blocking call through it
            // returns after the events posted before it. A thread only just
            // started may not have made it yet.
            QAbstractEventDispatcher *dispatcher = nullptr;
            while (!(dispatcher = QAbstractEventDispatcher::instance(thread)))
                QThread::yieldCurrentThread();
            QMetaObject::invokeMethod(
                dispatcher, [] {}, Qt::BlockingQueuedConnection);
        }
    }
}

} // namespace kxtest
