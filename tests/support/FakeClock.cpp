#include "tests/support/FakeClock.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace kvw::test {

void FakeClock::Sleep(uint32_t milliseconds)
{
    {
        std::lock_guard lock(sleepsMutex_);
        sleeps.push_back(milliseconds);
    }
    now_ += milliseconds;
    if (onSleep)
        onSleep(milliseconds);
}

int FakeClock::PollFd(int fd, short events, int timeoutMs)
{
    using namespace std::chrono;
    pollfd entry { fd, events, 0 };
    // A test must never hang: an unlimited wait is capped at a few seconds of real time.
    int bound = timeoutMs < 0 ? 5000 : timeoutMs;
    auto start = steady_clock::now();
    int ready = ::poll(&entry, 1, std::max(bound, patientMs.load()));
    if (ready == 0) {
        now_ += static_cast<uint64_t>(bound);
        timedOutMs += static_cast<uint64_t>(bound);
        return 0;
    }
    now_ += static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
    return ready < 0 ? -1 : entry.revents;
}

} // namespace kvw::test
