#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <vector>

#include "gang/GangPlan.h"
#include "gang/Station.h"
#include "gang/StationPort.h"

namespace kvw {

class Clock;
class StationEvents;

// Several Writers at once: one station per port, all running the same plan on their own threads.
// Every run keeps the plan it started with; a new plan is taken only while every station is idle.
class GangRunner {
public:
    // gangStop stops every run of every station, also one that starts after it was asked.
    GangRunner(GangPlan plan, const std::vector<StationPort>& ports, Clock& clock, StationEvents& events,
        std::stop_token gangStop = {});

    size_t size() const { return stations_.size(); }
    Station& station(size_t index) { return *stations_[index]; }
    const Station& station(size_t index) const { return *stations_[index]; }

    // The plan every later run uses; false, and the plan stays, while a station runs.
    [[nodiscard]] bool SetPlan(GangPlan plan);
    const GangPlan& plan() const { return *plan_; }

    // Starts every idle station on the plan; the running ones go on with theirs.
    void StartAll();
    bool StartOne(size_t index);
    void StopAll();
    void WaitAll();
    bool AnyRunning() const;

    // Starts every station, waits for all, and tells whether every one passed.
    bool RunAll();

private:
    std::shared_ptr<const GangPlan> plan_;
    std::vector<std::unique_ptr<Station>> stations_;
};

} // namespace kvw
