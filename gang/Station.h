#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "gang/StationPort.h"
#include "gang/StationProgress.h"
#include "gang/StationResult.h"

namespace kvw {

class Clock;
class StationEvents;
struct GangPlan;

// One Writer of a gang: runs a plan on a thread of its own, keeps its last result and its
// pass and fail counts. Nothing it does waits on another Writer.
// Start and Wait belong to the thread that owns the station; RequestStop may come from any thread.
class Station {
public:
    // gangStop, for the station's whole life, stops every run it makes, also one that starts after it
    // was asked; empty: only RequestStop stops a run.
    Station(size_t index, StationPort port, Clock& clock, StationEvents& events, std::stop_token gangStop = {});
    ~Station(); // asks the run to stop and waits for it
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Starts a run of plan, which the run keeps for itself until it ends; false when one is still going.
    bool Start(std::shared_ptr<const GangPlan> plan);

    // The running command is cancelled at its next block or wait; no further command starts.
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
    void Run(std::shared_ptr<const GangPlan> plan, std::stop_source runStop);

    size_t index_;
    StationPort port_;
    Clock& clock_;
    StationEvents& events_;
    std::stop_token gangStop_;
    StationProgress progress_;
    std::atomic<bool> running_ = false;
    std::atomic<int> passCount_ = 0;
    std::atomic<int> failCount_ = 0;
    std::atomic<int> cancelCount_ = 0;
    mutable std::mutex resultMutex_;
    std::optional<StationResult> lastResult_;
    std::string lastFailureReason_;
    std::mutex stopMutex_; // the run's stop source is replaced by Start while RequestStop may use it
    std::stop_source runStop_;
    std::thread thread_; // last, so that it ends before the members it uses go
};

} // namespace kvw
