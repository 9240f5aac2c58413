#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include "gang/StationPort.h"
#include "gang/StationProgress.h"
#include "gang/StationResult.h"

namespace kvw {

class Clock;
class StationEvents;
struct GangPlan;

// One Writer of a gang: runs the plan on a thread of its own, keeps its last result and its
// pass and fail counts. Nothing it does waits on another Writer.
class Station {
public:
    Station(size_t index, StationPort port, const GangPlan& plan, Clock& clock, StationEvents& events);
    ~Station(); // asks the run to stop and waits for it
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Starts a run; false when one is still going.
    bool Start();

    // The running command ends as it would; no further command starts.
    void RequestStop();

    void Wait();
    bool Running() const { return running_; }

    const StationPort& port() const { return port_; }
    ProgressSnapshot Progress() const { return progress_.Snapshot(); }
    std::optional<StationResult> LastResult() const;
    std::string LastFailureReason() const; // empty before the first failure
    int passCount() const { return passCount_; }
    int failCount() const { return failCount_; } // the cancelled runs among them
    int cancelCount() const { return cancelCount_; } // failed because a stop was asked for

private:
    void Run(std::stop_token stop);

    size_t index_;
    StationPort port_;
    const GangPlan& plan_;
    Clock& clock_;
    StationEvents& events_;
    StationProgress progress_;
    std::atomic<bool> running_ = false;
    std::atomic<int> passCount_ = 0;
    std::atomic<int> failCount_ = 0;
    std::atomic<int> cancelCount_ = 0;
    mutable std::mutex resultMutex_;
    std::optional<StationResult> lastResult_;
    std::string lastFailureReason_;
    std::jthread thread_; // last, so that it ends before the members it uses go
};

} // namespace kvw
