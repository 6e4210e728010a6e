#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <QTimer>

#include "kxlib/KxThreadPool.h"
#include "net/IKxNetManager.h"
#include "net/KxServiceConnection.h"
#include "support/SignalWaiter.h"

namespace kxtest {

// A started thread that is ended when the test is done, once it has run
// what was posted to it (the deferred deletions of a destroyed client's
// parts among them).
class RunningThread
{
public:
    explicit RunningThread(const char *name)
    {
        m_thread.setObjectName(name);
        client2::kxlib::endThreadInOrder(&m_thread);
        m_thread.start();
    }
    ~RunningThread()
    {
        drainThreads({&m_thread});
        m_thread.quit();
        m_thread.wait();
    }
    QThread *get() { return &m_thread; }

private:
    QThread m_thread;
};

// Deletes an object in its own thread (as the owners do) and waits until it
// is gone.
inline bool destroyLater(QObject *object, int timeoutMs = kEventTimeoutMs)
{
    auto gone = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(object, &QObject::destroyed, [gone] { *gone = true; });
    object->deleteLater();
    return waitUntil([gone] { return gone->load(); }, timeoutMs);
}

// Counts signals in the test's thread: every hooked signal is carried there
// queued, so the counts are read without races.
class SignalCounter : public QObject
{
public:
    template<typename Sender, typename Signal>
    void hook(Sender *sender, Signal signal, const std::string &name)
    {
        QObject::connect(sender, signal, this, [this, name] { ++m_counts[name]; });
    }
    int count(const std::string &name) const
    {
        auto found = m_counts.find(name);
        return found == m_counts.end() ? 0 : found->second;
    }
    bool waitFor(const std::string &name, int atLeast = 1, int timeoutMs = kEventTimeoutMs) const
    {
        return waitUntil([this, &name, atLeast] { return count(name) >= atLeast; }, timeoutMs);
    }

private:
    std::map<std::string, int> m_counts;
};

// Records what a service connection hands its manager, from the network thread.
class RecordingManager : public client2::net::IKxNetManager
{
public:
    void handleWrite(qint64 bytes) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_written += bytes;
    }
    void handleRead(int bytes) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_read += bytes;
    }
    void onPackageReceived(std::vector<unsigned char> &frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
    }
    std::vector<std::vector<unsigned char>> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    std::size_t frameCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }
    qint64 written() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }
    qint64 read() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_read;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<unsigned char>> m_frames;
    qint64 m_written = 0;
    qint64 m_read = 0;
};

// A service connection that counts its keep-alive ticks in its own thread,
// and for each tick how many ticks in a row, this one included, came with no
// frame heard from the peer (as its manager was handed them) since the tick
// before. The keep-alive verdicts are told in these ticks, so neither a slow
// client nor a slow peer moves them:
// - a peer heard since the tick before is never dropped, however late the
//   tick (a stalled peer may be dropped, but only after a tick heard nothing);
// - a silent peer is dropped within the ticks of the time-out and two more
//   (the tick's rounding, and one late tick excused).
// Optionally writes a greeting (a login) on every connection it makes.
class TickCountingConnection : public client2::net::KxServiceConnection
{
public:
    explicit TickCountingConnection(const RecordingManager &heard, QByteArray greeting = QByteArray())
        : m_heard(heard)
        , m_greeting(std::move(greeting))
    {
    }

    void keepAlive(bool alive) override
    {
        if (alive) {
            KxServiceConnection::keepAlive(alive);
            return;
        }
        const std::size_t frames = m_heard.frameCount();
        m_unheard = frames != m_framesAtTick ? 0 : m_unheard + 1;
        m_framesAtTick = frames;
        ++m_ticks;
        const bool wasConnected = socketState() == QAbstractSocket::ConnectedState;
        m_inTick = true;
        KxServiceConnection::keepAlive(alive);
        m_inTick = false;
        if (wasConnected && socketState() != QAbstractSocket::ConnectedState) {
            ++m_drops;
            m_lastDropUnheard = m_unheard.load();
            if (m_unheard == 0)
                ++m_dropsOfAHeardPeer;
        }
    }

    int ticks() const { return m_ticks; }
    using KxServiceConnection::socketState;
    // Ticks since a frame was last heard, at the last tick.
    int unheard() const { return m_unheard; }
    // Drops made by the keep-alive verdict.
    int drops() const { return m_drops; }
    int lastDropUnheard() const { return m_lastDropUnheard; }
    int dropsOfAHeardPeer() const { return m_dropsOfAHeardPeer; }
    // Closes for any other reason (the peer's, an error).
    int otherCloses() const { return m_otherCloses; }

protected:
    void handleConnect() override
    {
        m_framesAtTick = m_heard.frameCount();
        m_unheard = 0;
        KxServiceConnection::handleConnect();
        if (!m_greeting.isEmpty())
            write(m_greeting.constData(), m_greeting.size());
    }
    void handleDisconnect() override
    {
        if (!m_inTick)
            ++m_otherCloses;
        KxServiceConnection::handleDisconnect();
    }

private:
    const RecordingManager &m_heard;
    const QByteArray m_greeting;
    std::size_t m_framesAtTick = 0;
    bool m_inTick = false;
    std::atomic<int> m_ticks {0};
    std::atomic<int> m_unheard {0};
    std::atomic<int> m_drops {0};
    std::atomic<int> m_lastDropUnheard {-1};
    std::atomic<int> m_dropsOfAHeardPeer {0};
    std::atomic<int> m_otherCloses {0};
};

// Runs a timer of the given interval in the thread until it has fired the
// given number of times: a timer of that interval or less which ran there
// would have fired meanwhile too, as a thread fires its timers in the order
// they fall due. Counts ticks, not time, so a slow machine moves nothing.
inline void letAWitnessTick(QThread *thread, int intervalMs, int times)
{
    auto fired = std::make_shared<std::atomic<int>>(0);
    auto *witness = new QTimer;
    witness->moveToThread(thread);
    QObject::connect(witness, &QTimer::timeout, witness, [fired] { ++*fired; });
    QMetaObject::invokeMethod(witness, [witness, intervalMs] { witness->start(intervalMs); });
    const bool ticked = waitUntil([&] { return *fired >= times; });
    if (thread->isRunning())
        QMetaObject::invokeMethod(witness, [witness] { delete witness; }, Qt::BlockingQueuedConnection);
    else
        delete witness;
    if (!ticked)
        ADD_FAILURE() << "the witness timer did not tick " << times << " times";
}

// The socket state of a connection, read in the connection's own thread:
// a round trip through its queue, so what that thread was handed before (a
// reconnect armed at no delay by a close just seen among it) has run.
template<typename Connection>
QAbstractSocket::SocketState socketStateInItsThread(Connection *connection)
{
    drainThreads({connection->thread()});
    QAbstractSocket::SocketState state = QAbstractSocket::UnconnectedState;
    if (!connection->thread()->isRunning()) {
        ADD_FAILURE() << "the connection's thread has ended";
        return state;
    }
    QMetaObject::invokeMethod(
        connection, [connection, &state] { state = connection->socketState(); },
        Qt::BlockingQueuedConnection);
    return state;
}

} // namespace kxtest
