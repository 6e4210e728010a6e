#include "support/SignalWaiter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

namespace kxtest {

namespace {

// At the first ask, in the program's static initialisation (the watchdog
// asks there): close enough to when ctest started it.
std::chrono::steady_clock::time_point started()
{
    static const std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    return at;
}

const bool g_startNoted = (started(), true);

} // namespace

ProgramTime programTime()
{
    ProgramTime time;
    const char *seconds = std::getenv("KX_TEST_TIMEOUT_S");
    if (seconds)
        time.timeoutMs = std::atoll(seconds) * 1000;
    if (time.timeoutMs <= 0)
        time.timeoutMs = 0;
    // A twelfth of the time, at least 5 s: the report of a wait cut short,
    // the program's teardown. Small, so that a slow program that passes
    // seldom has a wait cut: only one still waiting that close to ctest's
    // kill.
    time.reserveMs = std::max<long long>(5000, time.timeoutMs / 12);
    time.elapsedMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started())
              .count();
    return time;
}

int waitBudgetMs(int timeoutMs)
{
    const ProgramTime time = programTime();
    if (time.timeoutMs == 0)
        return timeoutMs;
    const long long left = std::max<long long>(0, time.timeoutMs - time.reserveMs - time.elapsedMs);
    return int(std::min<long long>(timeoutMs, left));
}

bool waitForSignal(QSignalSpy &spy, int count, int timeoutMs)
{
    return waitUntil([&spy, count] { return spy.count() >= count; }, timeoutMs);
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    timeoutMs = waitBudgetMs(timeoutMs);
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
