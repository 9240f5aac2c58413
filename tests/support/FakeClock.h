#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/posix/DescriptorWait.h"

namespace kvw::test {

// Virtual time: Sleep returns at once and advances the clock; PollFd waits for real (a peer may
// be writing) but a time-out advances the clock by exactly its length, so a silent peer costs
// the virtual time the program would have waited. Several threads may share one: the time only grows.
class FakeClock final : public Clock, public DescriptorWait {
public:
    void Sleep(uint32_t milliseconds) override;
    uint64_t NowMs() const override { return now_; }
    std::string TimeOfDay() const override { return timeOfDay; }
    int PollFd(int fd, short events, int timeoutMs) override;

    std::string timeOfDay = "12:34:56";
    std::vector<uint32_t> sleeps; // every Sleep, in order; read it once the threads that sleep are done
    std::atomic<uint64_t> timedOutMs = 0; // the waits of PollFd that ran out, in total
    // What a peer on the other end of a descriptor is doing: waiting for the program, so that
    // nothing comes until the program writes or the peer gives up after givesUpAfterMs, or
    // stalling for stallMs (each stall with a number of its own).
    struct PeerState {
        bool awaitsProgram = false;
        int givesUpAfterMs = 0;
        int stallMs = 0;
        long stall = 0;
    };
    // While set, a wait runs out only once the peer waits for the program longer than the wait's
    // bound, or stalls longer than it on the clock, from the moment the stall is seen (or after
    // kPeerWaitCapMs of real time); an answer costs no time. So the waits that run out are the
    // silences and stalls a peer means, never an answer late on a busy machine. Set before the
    // waits; one thread at a time waits on such a clock.
    std::function<PeerState()> peer;
    static constexpr int kPeerWaitCapMs = 10000;
    std::function<void(uint32_t milliseconds)> onSleep; // after each Sleep

private:
    int PollForReal(int fd, short events, int bound);
    int PollFollowingPeer(int fd, short events, int bound);
    int TimedOut(int bound);
    int StallLeftMs(const PeerState& state);

    std::mutex sleepsMutex_;
    std::atomic<uint64_t> now_ = 0;
    long stallSeen_ = 0;
    uint64_t stallSeenAt_ = 0;
};

} // namespace kvw::test
