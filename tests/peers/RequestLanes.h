#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kxpeer {

// Work of each connection in arrival order, on a thread of the connection's
// own while it has work: one client's slow answer never holds up another
// client's. A lane's thread ends when its work runs out and a new one starts
// with the next job. A job that throws costs that job only.
class RequestLanes
{
public:
    using Job = std::function<void()>;

    RequestLanes() = default;
    // Waits for the jobs that are running; those still queued are dropped.
    ~RequestLanes();
    RequestLanes(const RequestLanes &) = delete;
    RequestLanes &operator=(const RequestLanes &) = delete;

    void post(int lane, Job job);
    // Waits until every job posted so far has run (at most the bound);
    // false when the bound passed first.
    bool drain(std::chrono::milliseconds bound);
    // As the destructor; later posts are dropped.
    void stop();

private:
    struct Lane
    {
        std::deque<Job> jobs;
        bool running = false;
    };
    void run(int lane);
    // Joins the threads whose lanes have run dry; called without the lock.
    void reap(std::vector<std::thread> &done);

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_idle; // a lane ran dry
    std::map<int, Lane> m_lanes;
    std::map<std::thread::id, std::thread> m_threads;
    std::vector<std::thread::id> m_finished;
    bool m_stopping = false;
};

} // namespace kxpeer
