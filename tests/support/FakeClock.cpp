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
    // A test must never hang: an unlimited wait is capped at a few seconds of real time.
    int bound = timeoutMs < 0 ? 5000 : timeoutMs;
    return peerAwaits ? PollUntilPeerAwaits(fd, events, bound) : PollForReal(fd, events, bound);
}

int FakeClock::PollForReal(int fd, short events, int bound)
{
    using namespace std::chrono;
    pollfd entry { fd, events, 0 };
    auto start = steady_clock::now();
    int ready = ::poll(&entry, 1, bound);
    if (ready == 0)
        return TimedOut(bound);
    now_ += static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
    return ready < 0 ? -1 : entry.revents;
}

// The peer is asked first: once it awaits the program, nothing more can reach the descriptor,
// so an empty one then stays empty.
int FakeClock::PollUntilPeerAwaits(int fd, short events, int bound)
{
    constexpr int kSliceMs = 2;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerWaitCapMs);
    for (;;) {
        bool awaits = peerAwaits();
        pollfd entry { fd, events, 0 };
        int ready = ::poll(&entry, 1, awaits ? 0 : kSliceMs);
        if (ready != 0)
            return ready < 0 ? -1 : entry.revents;
        if (awaits || std::chrono::steady_clock::now() > giveUp)
            return TimedOut(bound);
    }
}

int FakeClock::TimedOut(int bound)
{
    now_ += static_cast<uint64_t>(bound);
    timedOutMs += static_cast<uint64_t>(bound);
    return 0;
}

} // namespace kvw::test
