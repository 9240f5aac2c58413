#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "gang/GangPlan.h"
#include "gang/Station.h"
#include "gang/StationPort.h"

namespace kvw {

class Clock;
class StationEvents;

// Several Writers at once: one station per port, all running the same plan on their own threads.
class GangRunner {
public:
    GangRunner(GangPlan plan, const std::vector<StationPort>& ports, Clock& clock, StationEvents& events);

    size_t size() const { return stations_.size(); }
    Station& station(size_t index) { return *stations_[index]; }
    const Station& station(size_t index) const { return *stations_[index]; }

    // The plan every later run uses; the stations must be idle.
    void SetPlan(GangPlan plan) { plan_ = std::move(plan); }
    const GangPlan& plan() const { return plan_; }

    void StartAll();
    void StopAll();
    void WaitAll();
    bool AnyRunning() const;

    // Starts every station, waits for all, and tells whether every one passed.
    bool RunAll();

private:
    GangPlan plan_; // before the stations, which read it while they run
    std::vector<std::unique_ptr<Station>> stations_;
};

} // namespace kvw
