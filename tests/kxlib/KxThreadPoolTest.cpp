#include "kxlib/KxThreadPool.h"

#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QThread>

#include "support/SignalWaiter.h"

using client2::kxlib::KxThreadPool;

namespace {

TEST(KxThreadPoolTest, HandsOutRunningThreadsInTurn)
{
    KxThreadPool pool;
    pool.setThreadCount(4);
    pool.start();

    std::vector<QThread *> handedOut;
    for (int i = 0; i < 10; ++i)
        handedOut.push_back(pool.nextThread());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(handedOut[i], nullptr);
        EXPECT_EQ(handedOut[i], pool.threadAt(i % 4));
        EXPECT_NE(handedOut[i], QThread::currentThread());
    }
    EXPECT_EQ(std::set<QThread *>(handedOut.begin(), handedOut.end()).size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(kxtest::waitUntil([&] { return pool.threadAt(i)->isRunning(); }));
    pool.stop();
}

TEST(KxThreadPoolTest, ObjectsPlacedInAThreadRunTheirEventsThere)
{
    KxThreadPool pool;
    pool.start();
    QThread *thread = pool.nextThread();
    ASSERT_NE(thread, nullptr);

    QObject worker;
    worker.moveToThread(thread);
    std::atomic<QThread *> ranIn {nullptr};
    QMetaObject::invokeMethod(
        &worker, [&] { ranIn = QThread::currentThread(); }, Qt::QueuedConnection);
    EXPECT_TRUE(kxtest::waitUntil([&] { return ranIn.load() != nullptr; }));
    EXPECT_EQ(ranIn.load(), thread);

    pool.stop();
    EXPECT_TRUE(thread->isFinished());
    worker.moveToThread(QThread::currentThread());
}

TEST(KxThreadPoolTest, ConcurrentCallersShareTheTurnFairly)
{
    KxThreadPool pool;
    pool.setThreadCount(4);
    pool.start();

    constexpr int kCallers = 4;
    constexpr int kCallsEach = 1000;
    std::mutex countsLock;
    std::map<QThread *, int> counts;
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&] {
            std::map<QThread *, int> mine;
            for (int i = 0; i < kCallsEach; ++i)
                ++mine[pool.nextThread()];
            std::lock_guard<std::mutex> guard(countsLock);
            for (const auto &entry : mine)
                counts[entry.first] += entry.second;
        });
    }
    for (std::thread &caller : callers)
        caller.join();

    ASSERT_EQ(counts.size(), 4u);
    for (const auto &entry : counts)
        EXPECT_EQ(entry.second, kCallers * kCallsEach / 4);
    pool.stop();
}

TEST(KxThreadPoolTest, LifecycleEdges)
{
    KxThreadPool pool;
    // Never started: nothing to hand out, stop returns at once.
    EXPECT_EQ(pool.nextThread(), nullptr);
    EXPECT_EQ(pool.threadAt(0), nullptr);
    pool.stop();

    pool.start();
    QThread *first = pool.threadAt(0);
    QThread *second = pool.threadAt(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two threads by default; the index is compared as unsigned.
    EXPECT_EQ(pool.threadAt(2), nullptr);
    EXPECT_EQ(pool.threadAt(-1), nullptr);

    pool.start();
    EXPECT_EQ(pool.threadAt(0), first);
    EXPECT_EQ(pool.threadAt(1), second);
    EXPECT_EQ(pool.threadAt(2), nullptr);

    pool.stop();
    EXPECT_TRUE(first->isFinished());
    EXPECT_TRUE(second->isFinished());
    EXPECT_EQ(pool.threadAt(0), nullptr);
    EXPECT_EQ(pool.nextThread(), nullptr);

    // Started again after a stop, with new threads.
    pool.start();
    EXPECT_NE(pool.threadAt(0), nullptr);
    EXPECT_TRUE(pool.threadAt(0)->isRunning()
                || kxtest::waitUntil([&] { return pool.threadAt(0)->isRunning(); }));
    pool.stop();
}

TEST(KxThreadPoolTest, DestroyingARunningPoolEndsItsThreads)
{
    auto *pool = new KxThreadPool;
    pool->setThreadCount(3);
    pool->start();
    ASSERT_TRUE(kxtest::waitUntil([&] { return pool->threadAt(2)->isRunning(); }));
    // Deleting a running QThread aborts the process; the pool must not.
    delete pool;
    SUCCEED();
}

// An object whose deletion hands another object on for deletion, as a
// connection does with its socket and timer.
class HandsOn : public QObject
{
public:
    HandsOn(std::atomic<int> &deleted, QObject *next = nullptr)
        : m_deleted(deleted)
        , m_next(next)
    {
    }
    ~HandsOn() override
    {
        ++m_deleted;
        if (m_next)
            m_next->deleteLater();
    }

private:
    std::atomic<int> &m_deleted;
    QObject *m_next;
};

// The thread that is inside QThread::wait, if any: this program's calls of
// it come here first (the definition below takes them from Qt's), so that a
// test can tell that wait from any other sleep.
std::atomic<long> g_threadInWait {0};

// The scheduler's state letter of a thread of this process: 'S' while it
// sleeps.
char threadState(long tid)
{
    QFile stat(QString("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end < 0 || end + 2 >= line.size() ? '?' : line.at(end + 2);
}

// Notes whether it was freed while its thread's last handlers still used it.
class InUse : public QObject
{
public:
    InUse(std::atomic<bool> &handlersDone, std::atomic<bool> &freed, std::atomic<bool> &freedInUse)
        : m_handlersDone(handlersDone)
        , m_freed(freed)
        , m_freedInUse(freedInUse)
    {
    }
    ~InUse() override
    {
        m_freedInUse = !m_handlersDone;
        m_freed = true;
    }

private:
    std::atomic<bool> &m_handlersDone;
    std::atomic<bool> &m_freed;
    std::atomic<bool> &m_freedInUse;
};

// isFinished() holds while an ending thread still runs its last handlers; a
// deletion from another thread then waits for the thread to end. The ending
// thread's handler holds on until the object is freed under it or the
// deleting thread sleeps in that wait (not merely asleep: on a lock, say),
// whichever comes.
TEST(KxThreadPoolTest, AnEndingThreadsObjectIsNotFreedUnderItsLastHandlers)
{
    QThread thread;
    client2::kxlib::endThreadInOrder(&thread);
    std::atomic<bool> handlersDone {false};
    std::atomic<bool> freed {false};
    std::atomic<bool> freedInUse {false};
    std::atomic<bool> ending {false};
    std::atomic<long> deleter {0};
    auto *object = new InUse(handlersDone, freed, freedInUse);
    object->moveToThread(&thread);
    QObject::connect(
        &thread, &QThread::finished, &thread,
        [&] {
            ending = true;
            QElapsedTimer bound;
            bound.start();
            while (bound.elapsed() < kxtest::kEventTimeoutMs) {
                const long tid = deleter.load();
                if (freed || (tid && g_threadInWait == tid && threadState(tid) == 'S'))
                    break;
                QThread::yieldCurrentThread();
            }
            handlersDone = true;
        },
        Qt::DirectConnection);
    thread.start();
    thread.quit();
    ASSERT_TRUE(kxtest::waitUntil([&] { return ending.load(); }));
    ASSERT_TRUE(thread.isFinished());
    deleter = long(syscall(SYS_gettid));
    client2::kxlib::deleteInItsThread(object);
    EXPECT_TRUE(freed.load());
    EXPECT_FALSE(freedInUse.load());
    EXPECT_TRUE(thread.wait(kxtest::kEventTimeoutMs));
}

// Deleted as its thread ends (handed over while the thread's loop stops),
// a chain of owners is deleted to its end before wait() returns.
TEST(KxThreadPoolTest, AThreadsLastDeletionsAreDeliveredWithWhatTheyHandOn)
{
    QThread thread;
    client2::kxlib::endThreadInOrder(&thread);
    std::atomic<int> deleted {0};
    auto *last = new HandsOn(deleted);
    auto *middle = new HandsOn(deleted, last);
    auto *first = new HandsOn(deleted, middle);
    for (QObject *object : {static_cast<QObject *>(first), static_cast<QObject *>(middle),
                            static_cast<QObject *>(last)})
        object->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(first, [first] {
        QThread::currentThread()->exit(0);
        first->deleteLater();
    });
    ASSERT_TRUE(thread.wait(kxtest::kEventTimeoutMs));
    EXPECT_EQ(deleted.load(), 3);
}

// The pool ends its threads in turn: what the first thread's end hands to a
// later thread for deletion is still delivered there.
TEST(KxThreadPoolTest, StoppingDeliversDeletionsHandedToALaterThread)
{
    KxThreadPool pool;
    pool.setThreadCount(2);
    pool.start();
    std::atomic<int> deleted {0};
    auto *network = new HandsOn(deleted);
    network->moveToThread(pool.threadAt(1));
    auto *owner = new HandsOn(deleted, network);
    owner->moveToThread(pool.threadAt(0));
    ASSERT_TRUE(kxtest::waitUntil([&] { return pool.threadAt(1)->isRunning(); }));
    // The first thread is still busy when the stop begins, and deletes the
    // owner only as it ends. It is busy in a loop of its own, which the stop's
    // exit of the thread ends (an exit asked before the loop runs ends it at
    // once); a deletion asked outside that loop is not delivered inside it.
    std::atomic<bool> busy {false};
    QMetaObject::invokeMethod(owner, [&busy, owner] {
        owner->deleteLater();
        busy = true;
        QEventLoop untilTheStop;
        untilTheStop.exec();
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return busy.load(); }));
    EXPECT_EQ(deleted.load(), 0);
    pool.stop();
    EXPECT_EQ(deleted.load(), 2);
}

} // namespace

// Every call of QThread::wait in this program, the thread pool's included,
// is noted as it runs and then made as Qt makes it.
bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread *, QDeadlineTimer);
    static const auto qtWait = reinterpret_cast<Wait>(dlsym(RTLD_NEXT, "_ZN7QThread4waitE14QDeadlineTimer"));
    const long tid = long(syscall(SYS_gettid));
    g_threadInWait = tid;
    const bool ended = qtWait(this, deadline);
    long expected = tid;
    g_threadInWait.compare_exchange_strong(expected, 0);
    return ended;
}
