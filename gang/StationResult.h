#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ops/Outcome.h"

namespace kvw {

// How one run of the plan went on one Writer.
struct StationResult {
    bool connected = false;
    std::string firmwareVersion; // the Writer's version line, or the text for no answer
    std::vector<Outcome> outcomes; // one per command run, in plan order; a failure ends the run
    uint64_t elapsedMs = 0;
    bool passed = false; // connected, and every command of the plan passed
    std::string reason; // why the run did not pass
};

} // namespace kvw
