#include "gang/GangRunner.h"

#include <algorithm>

namespace kvw {

GangRunner::GangRunner(GangPlan plan, const std::vector<StationPort>& ports, Clock& clock, StationEvents& events)
    : plan_(std::move(plan))
{
    for (const StationPort& port : ports)
        stations_.push_back(std::make_unique<Station>(stations_.size(), port, plan_, clock, events));
}

void GangRunner::StartAll()
{
    for (auto& station : stations_)
        station->Start();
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
