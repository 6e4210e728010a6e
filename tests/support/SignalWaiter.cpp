#include "support/SignalWaiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace kxtest
