/*
 * Runs the jobs of each lane one after another on a thread of that lane. post() queues a job and
 * starts a thread if the lane has none; run() takes jobs until the queue is empty, then erases the
 * lane and leaves its thread id for the next post() to join. All of this state is guarded by
 * m_mutex, which is released while a job runs and while threads are joined.
 */
#include "peers/RequestLanes.h"

#include <cstdio>
#include <exception>

namespace kxpeer {

RequestLanes::~RequestLanes()
{
    stop();
}

void RequestLanes::stop()
{
    std::vector<std::thread> all;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (auto &lane : m_lanes)
            lane.second.jobs.clear();
        for (auto &thread : m_threads)
            all.push_back(std::move(thread.second));
        m_threads.clear();
        m_finished.clear();
    }
    // Joined without the lock, because run() has to take m_mutex again after its job before it can
    // end.
    for (std::thread &thread : all) {
        if (thread.joinable())
            thread.join();
    }
}

void RequestLanes::post(int lane, Job job)
{
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        for (const std::thread::id &id : m_finished) {
            const auto found = m_threads.find(id);
            if (found != m_threads.end()) {
                done.push_back(std::move(found->second));
                m_threads.erase(found);
            }
        }
        m_finished.clear();
        Lane &queue = m_lanes[lane];
        queue.jobs.push_back(std::move(job));
        // run() clears the flag under the same lock under which it saw the queue empty, so no job
        // is left behind without a thread.
        if (!queue.running) {
            queue.running = true;
            std::thread thread([this, lane] { run(lane); });
            const std::thread::id id = thread.get_id();
            // The new thread waits for m_mutex in run(), so its entry is here before it can report
            // itself finished.
            m_threads.emplace(id, std::move(thread));
        }
    }
    reap(done);
}

bool RequestLanes::drain(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A lane stays in the map while its last job runs, so an empty map means that the jobs have
    // returned, not merely been taken. A stop ends the wait with true as well.
    return m_idle.wait_for(lock, bound, [this] { return m_lanes.empty() || m_stopping; });
}

void RequestLanes::reap(std::vector<std::thread> &done)
{
    // Those threads have left their loop: joining them takes no time.
    for (std::thread &thread : done) {
        if (thread.joinable())
            thread.join();
    }
}

void RequestLanes::run(int lane)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Lane &queue = m_lanes[lane];
        if (queue.jobs.empty() || m_stopping) {
            queue.running = false;
            m_lanes.erase(lane);
            // While stopping, stop() has already taken the thread objects and joins them itself.
            if (!m_stopping)
                m_finished.push_back(std::this_thread::get_id());
            m_idle.notify_all();
            return;
        }
        Job job = std::move(queue.jobs.front());
        queue.jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "market peer: a request failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "market peer: a request failed\n");
        }
        lock.lock();
    }
}

} // namespace kxpeer
