#pragma once

#include <QMutex>
#include <QObject>
#include <QVector>

class QThread;

namespace client2 {
namespace kxlib {

// A fixed set of running threads, each with its own event loop, handed out in
// turn to objects that then live in them. Not a task queue: callers place
// their objects in the threads they are given, and several objects share a
// thread.
class KxThreadPool : public QObject
{
    Q_OBJECT

public:
    explicit KxThreadPool(QObject *parent = nullptr);
    // Stops the threads if the owner has not, so none is destroyed running.
    ~KxThreadPool() override;

    void setThreadCount(int32_t count);
    // Creates and starts the threads; returns without waiting for them to
    // run. A running pool starts only once.
    void start();
    // Ends every event loop, waits for the threads and empties the pool.
    // Ends the threads one after the other, in the order they were handed
    // out: the controller's thread first, whose last deletions hand the
    // network objects on to the threads after it.
    void stop();

    // The i-th thread, or none when i (taken as unsigned) is out of range.
    virtual QThread *threadAt(int32_t i);
    // The threads in turn, cyclically; none before start. Any thread may call.
    virtual QThread *nextThread();

private:
    QVector<QThread *> m_threads;
    int32_t m_nextIndex;
    int32_t m_threadCount;
    QMutex m_lock;
};

// Makes the thread, as it finishes and before wait() returns on it, delete
// every object handed to it for deletion, those its last deletions hand on
// included, and then give back its crypto library state (see
// kxcipher::releaseThreadState). The pool does this for its own threads;
// other threads that hold connections, decipher, digest or make keys call it
// before they start.
void endThreadInOrder(QThread *thread);

// Deletes the object in its own thread, as deleteLater does; one whose thread
// has ended is deleted here, since nothing would ever deliver its deletion
// there. Called from outside a thread that is ending, it waits for the thread
// first, so nothing is freed under the thread's last deletions.
void deleteInItsThread(QObject *object);

} // namespace kxlib
} // namespace client2
