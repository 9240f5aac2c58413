#include "gang/Station.h"

#include "gang/StationEvents.h"
#include "gang/StationRun.h"

namespace kvw {

Station::Station(size_t index, StationPort port, const GangPlan& plan, Clock& clock, StationEvents& events)
    : index_(index)
    , port_(std::move(port))
    , plan_(plan)
    , clock_(clock)
    , events_(events)
{
}

Station::~Station()
{
    RequestStop();
    Wait();
}

bool Station::Start()
{
    if (running_.exchange(true))
        return false;
    Wait();
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    return true;
}

void Station::RequestStop()
{
    thread_.request_stop();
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

void Station::Run(std::stop_token stop)
{
    StationResult result = RunStation(index_, port_, plan_, clock_, progress_, events_, stop);
    ++(result.passed ? passCount_ : failCount_);
    if (!result.passed && stop.stop_requested())
        ++cancelCount_;
    {
        std::lock_guard lock(resultMutex_);
        lastResult_ = result;
        if (!result.passed)
            lastFailureReason_ = result.reason;
    }
    running_ = false;
    events_.OnFinished(index_, result);
}

} // namespace kvw
