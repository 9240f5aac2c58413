#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kvw::production {

// One thread that does every call of a station to the line's server, one after another, so that
// no caller holds a lock while the network is used and a caller waits only as long as it chooses.
class ServerQueue {
public:
    ServerQueue();
    ~ServerQueue(); // Stop, then waits for the work under way, which the caller has interrupted
    ServerQueue(const ServerQueue&) = delete;
    ServerQueue& operator=(const ServerQueue&) = delete;

    enum class Ran { Done, TimedOut, Stopped };

    // Runs work after what is queued before it and waits for it at most wait. When it did not end
    // in time or the queue stopped, work runs later or never, so it may use only what it owns.
    // first puts it ahead of the work queued without it.
    Ran RunWithin(std::function<void()> work, std::chrono::milliseconds wait, bool first = false);

    // Queues work unless the same kind of work (the same key) already waits to start.
    void Post(int key, std::function<void()> work);

    // Waits until nothing is queued or under way, at most wait; true when so.
    bool Drain(std::chrono::milliseconds wait);

    // From any thread: every caller waiting now returns as stopped, its work dropped unless begun;
    // the queue goes on with later work.
    void ReleaseWaiting();

    // From any thread: no more work starts and every caller still waiting returns.
    void Stop();

private:
    struct Job {
        std::function<void()> work;
        int key = -1;
        bool done = false;
    };

    void Serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool busy_ = false;
    bool stopped_ = false;
    unsigned releases_ = 0; // how often ReleaseWaiting was called
    std::thread thread_; // last: it uses the members above
};

} // namespace kvw::production
