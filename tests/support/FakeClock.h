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
    // While set, a wait gives the peer this long in real time before it runs out, so that a
    // busy machine does not cut an answer short; a wait that runs out still costs its own bound.
    std::atomic<int> patientMs = 0;
    std::function<void(uint32_t milliseconds)> onSleep; // after each Sleep

private:
    std::mutex sleepsMutex_;
    std::atomic<uint64_t> now_ = 0;
};

} // namespace kvw::test
