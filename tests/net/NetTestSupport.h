#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QObject>
#include <QThread>

#include "kxlib/KxThreadPool.h"
#include "net/IKxNetManager.h"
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

} // namespace kxtest
