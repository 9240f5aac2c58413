#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "gang/CommandRunner.h"

namespace kvw::test {

// Holds every run of a plan where it starts, before its Writer is asked anything, until opened.
class RunGate {
public:
    CommandRunnerFactory Holding(int& runs)
    {
        return [this, &runs](WriterApp&) {
            std::unique_lock lock(mutex_);
            ++runs;
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            return std::unique_ptr<CommandRunner>();
        };
    }

    void WaitForHeld(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_ >= count; });
    }

    void Open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
};

} // namespace kvw::test
