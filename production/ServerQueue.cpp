/*
 * Runs queued work on one thread, one job at a time, with mutex_ guarding the queue and flags and
 * changed_ announcing their changes. Serve takes a job off the queue, runs it unlocked and marks
 * it done, while RunWithin and Drain wait on the same condition variable.
 */
#include "production/ServerQueue.h"

#include <algorithm>

namespace kvw::production {

ServerQueue::ServerQueue()
    : thread_([this] { Serve(); })
{
}

ServerQueue::~ServerQueue()
{
    // Without this, Serve would go on waiting for work and join would not return.
    Stop();
    thread_.join();
}

ServerQueue::Ran ServerQueue::RunWithin(std::function<void()> work, std::chrono::milliseconds wait, bool first)
{
    auto job = std::make_shared<Job>(Job { .work = std::move(work) });
    std::unique_lock lock(mutex_);
    if (stopped_)
        return Ran::Stopped;
    if (first)
        queue_.push_front(job);
    else
        queue_.push_back(job);
    changed_.notify_all();
    // Only releases after this point count, so an earlier ReleaseWaiting does not end this wait.
    const unsigned releases = releases_;
    bool ended = changed_.wait_for(lock, wait, [&] { return job->done || stopped_ || releases_ != releases; });
    // Work that has not started by now is of no use to anyone.
    std::erase(queue_, job);
    return job->done ? Ran::Done : ended ? Ran::Stopped : Ran::TimedOut;
}

void ServerQueue::Post(int key, std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    // Work under way has left the queue, so the same key can be queued again behind it. Jobs of
    // RunWithin hold -1, so Post needs another key.
    if (stopped_ || std::any_of(queue_.begin(), queue_.end(), [key](const auto& job) { return job->key == key; }))
        return;
    queue_.push_back(std::make_shared<Job>(Job { .work = std::move(work), .key = key }));
    changed_.notify_all();
}

bool ServerQueue::Drain(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return stopped_ || (queue_.empty() && !busy_); }) && !stopped_;
}

void ServerQueue::ReleaseWaiting()
{
    std::lock_guard lock(mutex_);
    ++releases_;
    changed_.notify_all();
}

void ServerQueue::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    queue_.clear();
    changed_.notify_all();
}

void ServerQueue::Serve()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
        if (stopped_)
            return;
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        busy_ = true;
        // Unlocked, so callers can queue work or give up meanwhile. An exception leaving work
        // would end the program.
        lock.unlock();
        job->work();
        lock.lock();
        job->done = true;
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace kvw::production
