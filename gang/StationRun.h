#pragma once

#include <cstddef>
#include <stop_token>

#include "gang/StationResult.h"

namespace kvw {

class Clock;
class StationEvents;
class StationProgress;
struct GangPlan;
struct StationPort;

// One run of the plan on one Writer, on the calling thread: its own document, engine and link;
// the shared image only read. Connects, then runs the commands until one fails or stop is asked.
StationResult RunStation(size_t station, const StationPort& port, const GangPlan& plan, Clock& clock,
    StationProgress& progress, StationEvents& events, std::stop_token stop);

} // namespace kvw
