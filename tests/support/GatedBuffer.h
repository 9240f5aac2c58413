#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

namespace kvw::test {

// A stream that takes nothing until it is opened, as a terminal that the user has paused or a
// pipe whose reader is busy; then it keeps what it took.
class GatedBuffer final : public std::stringbuf {
public:
    void Open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

    // True once a write is waiting at the gate.
    bool WaitForBlockedWrite()
    {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, std::chrono::seconds(10), [this] { return blocked_; });
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        Wait();
        return std::stringbuf::xsputn(text, count);
    }

    int_type overflow(int_type c) override
    {
        Wait();
        return std::stringbuf::overflow(c);
    }

private:
    void Wait()
    {
        std::unique_lock lock(mutex_);
        blocked_ = true;
        opened_.notify_all();
        opened_.wait(lock, [this] { return open_; });
    }

    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool blocked_ = false;
};

} // namespace kvw::test
