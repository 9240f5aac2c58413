/*
 * Drives a row of stations from one shared plan. Each start hands the station a shared pointer, so
 * a run's plan stays alive even after SetPlan replaces it here. StopAll only asks; WaitAll returns
 * once the runs have ended.
 */
#include "gang/GangRunner.h"

#include <algorithm>

namespace kvw {

GangRunner::GangRunner(
    GangPlan plan, const std::vector<StationPort>& ports, Clock& clock, StationEvents& events, std::stop_token gangStop)
    : plan_(std::make_shared<const GangPlan>(std::move(plan)))
{
    // The size is read before the push, so a station's index is its place in the vector.
    for (const StationPort& port : ports)
        stations_.push_back(std::make_unique<Station>(stations_.size(), port, clock, events, gangStop));
}

bool GangRunner::SetPlan(GangPlan plan)
{
    if (AnyRunning())
        return false;
    plan_ = std::make_shared<const GangPlan>(std::move(plan));
    return true;
}

void GangRunner::StartAll()
{
    for (auto& station : stations_)
        station->Start(plan_);
}

bool GangRunner::StartOne(size_t index)
{
    return index < stations_.size() && stations_[index]->Start(plan_);
}

void GangRunner::StopAll()
{
    for (auto& station : stations_)
        station->RequestStop();
}

void GangRunner::WaitAll()
{
    for (auto& station : stations_)
        station->Wait();
}

bool GangRunner::AnyRunning() const
{
    return std::any_of(stations_.begin(), stations_.end(), [](const auto& station) { return station->Running(); });
}

// A station that was already running is judged by that run; with no stations the answer is true.
bool GangRunner::RunAll()
{
    StartAll();
    WaitAll();
    return std::all_of(stations_.begin(), stations_.end(), [](const auto& station) {
        std::optional<StationResult> result = station->LastResult();
        return result && result->passed;
    });
}

} // namespace kvw
