#include "kxlib/KxThreadPool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include "cipher/ThreadState.h"

namespace client2 {
namespace kxlib {

namespace {
constexpr int32_t kDefaultThreadCount = 2;
}

KxThreadPool::KxThreadPool(QObject *parent)
    : QObject(parent)
    , m_nextIndex(0)
    , m_threadCount(kDefaultThreadCount)
    , m_lock(QMutex::Recursive)
{
}

KxThreadPool::~KxThreadPool()
{
    stop();
}

void KxThreadPool::setThreadCount(int32_t count)
{
    m_threadCount = count;
}

void KxThreadPool::start()
{
    if (!m_threads.isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    for (int32_t i = 0; i < m_threadCount; ++i) {
        QThread *thread = new QThread(this);
        endThreadInOrder(thread);
        // Starting does not wait for the event loop to run; objects placed in
        // the thread receive their queued events once it does.
        thread->start(QThread::NormalPriority);
        m_threads.append(thread);
    }
}

void KxThreadPool::stop()
{
    if (m_threads.isEmpty())
        return;
    // The threads started, not the count set since, are the ones to end. A
    // deletion handed to a thread that has already ended is never delivered.
    for (QThread *thread : qAsConst(m_threads)) {
        thread->exit(0);
        thread->wait();
    }
    QMutexLocker locker(&m_lock);
    m_threads.clear();
}

QThread *KxThreadPool::threadAt(int32_t i)
{
    const uint32_t index = static_cast<uint32_t>(i);
    if (index >= static_cast<uint32_t>(m_threadCount) || index >= static_cast<uint32_t>(m_threads.size()))
        return nullptr;
    return m_threads.at(static_cast<int>(index));
}

QThread *KxThreadPool::nextThread()
{
    QMutexLocker locker(&m_lock);
    if (m_threads.isEmpty())
        return nullptr;
    if (m_nextIndex >= m_threads.size())
        m_nextIndex = 0;
    QThread *thread = m_threads.at(m_nextIndex);
    ++m_nextIndex;
    if (m_nextIndex >= m_threadCount)
        m_nextIndex = 0;
    return thread;
}

namespace {

// Owners hand their deletions on a few levels at most: a client its
// connection, the connection its socket and timer.
constexpr int kDeletionRounds = 8;

void endInOrder()
{
    // Qt delivers the deletions pending at a thread's end in one round, and
    // a deletion posted during that round (a connection deleting its socket
    // and timer) is never delivered: those objects would stay, with the
    // thread's data, to the end of the process. Each round delivers what the
    // one before handed on.
    for (int round = 0; round < kDeletionRounds; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kxcipher::releaseThreadState();
}

} // namespace

void endThreadInOrder(QThread *thread)
{
    // finished() is sent from the ending thread itself, and a direct
    // connection runs the work there.
    QObject::connect(thread, &QThread::finished, thread, &endInOrder, Qt::DirectConnection);
}

void deleteInItsThread(QObject *object)
{
    if (!object)
        return;
    QThread *thread = object->thread();
    if (!thread) {
        // No thread would ever deliver a deletion to it.
        delete object;
        return;
    }
    if (thread == QThread::currentThread()) {
        if (thread->isFinished())
            delete object;
        else
            object->deleteLater();
        return;
    }
    // isFinished() already holds while the thread runs its last deletions,
    // which may still use the object: it is deleted here only once the thread
    // has really ended.
    if (thread->isFinished()) {
        thread->wait();
        delete object;
        return;
    }
    QPointer<QObject> guard(object);
    object->deleteLater();
    // The thread may have ended between the check and the post, after its
    // last round of deletions: then nothing delivers this one. Once it has
    // ended, whatever it did not delete is deleted here.
    if (thread->isFinished()) {
        thread->wait();
        delete guard.data();
    }
}

} // namespace kxlib
} // namespace client2
