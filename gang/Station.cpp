/*
 * Runs a plan on one port in a thread of its own, one run at a time. Start claims the station, Run
 * does the work and stores the result, and the destructor stops the run and joins the thread.
 */
#include "gang/Station.h"

#include "gang/GangPlan.h"
#include "gang/StationEvents.h"
#include "gang/StationRun.h"

namespace kvw {

Station::Station(size_t index, StationPort port, Clock& clock, StationEvents& events, std::stop_token gangStop)
    : index_(index)
    , port_(std::move(port))
    , clock_(clock)
    , events_(events)
    , gangStop_(std::move(gangStop))
{
}

Station::~Station()
{
    RequestStop();
    Wait();
}

bool Station::Start(std::shared_ptr<const GangPlan> plan)
{
    if (running_.exchange(true))
        return false;
    // The last thread may still be in OnFinished after clearing running_, and assigning over a
    // joinable thread would end the program. OnFinished must not call Start on this station, as a
    // thread can't join itself.
    Wait();
    std::stop_source runStop;
    {
        std::lock_guard lock(stopMutex_);
        // A stop request can't be withdrawn, so each run gets a new source.
        runStop_ = runStop;
    }
    thread_ = std::thread([this, plan = std::move(plan), runStop] { Run(plan, runStop); });
    return true;
}

void Station::RequestStop()
{
    std::lock_guard lock(stopMutex_);
    runStop_.request_stop();
}

void Station::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

std::optional<StationResult> Station::LastResult() const
{
    std::lock_guard lock(resultMutex_);
    return lastResult_;
}

std::string Station::LastFailureReason() const
{
    std::lock_guard lock(resultMutex_);
    return lastFailureReason_;
}

void Station::Run(std::shared_ptr<const GangPlan> plan, std::stop_source runStop)
{
    // Runs at once when the gang was stopped before this run started.
    std::stop_callback gangStopped(gangStop_, [&runStop] { runStop.request_stop(); });
    StationResult result = RunStation(index_, port_, *plan, clock_, progress_, events_, runStop.get_token());
    ++(result.passed ? passCount_ : failCount_);
    // A run that passed despite a late stop counts as passed, not cancelled.
    if (!result.passed && runStop.stop_requested())
        ++cancelCount_;
    {
        std::lock_guard lock(resultMutex_);
        lastResult_ = result;
        if (!result.passed)
            lastFailureReason_ = result.reason;
    }
    // Comes after the result is stored, so whoever sees the station idle finds this run's result.
    running_ = false;
    events_.OnFinished(index_, result);
}

} // namespace kvw
