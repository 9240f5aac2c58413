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
    return peer ? PollFollowingPeer(fd, events, bound) : PollForReal(fd, events, bound);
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
// so an empty one then stays empty; what it sent before a stall is taken before the wait ends.
int FakeClock::PollFollowingPeer(int fd, short events, int bound)
{
    constexpr int kSliceMs = 2;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerWaitCapMs);
    for (;;) {
        PeerState state = peer();
        bool runsOut = (state.awaitsProgram && state.givesUpAfterMs > bound) || StallLeftMs(state) > bound;
        pollfd entry { fd, events, 0 };
        int ready = ::poll(&entry, 1, runsOut ? 0 : kSliceMs);
        if (ready != 0)
            return ready < 0 ? -1 : entry.revents;
        if (runsOut || std::chrono::steady_clock::now() > giveUp)
            return TimedOut(bound);
    }
}

// A stall lasts its length on the clock from the moment it is first seen: the waits that run out
// while it is under way move the clock on, and once they have covered it the wait is for the
// peer's answer.
int FakeClock::StallLeftMs(const PeerState& state)
{
    if (state.stallMs == 0)
        return 0;
    if (state.stall != stallSeen_) {
        stallSeen_ = state.stall;
        stallSeenAt_ = now_;
    }
    uint64_t into = now_ - stallSeenAt_;
    return into >= static_cast<uint64_t>(state.stallMs) ? 0 : state.stallMs - static_cast<int>(into);
}

int FakeClock::TimedOut(int bound)
{
    now_ += static_cast<uint64_t>(bound);
    timedOutMs += static_cast<uint64_t>(bound);
    return 0;
}

} // namespace kvw::test
