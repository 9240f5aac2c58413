#pragma once

#include "tests/sweep/SweepRun.h"

namespace kvw::test {

// A byte inverted, and separately lost, at a position of the line.
inline const FaultAtPosition kCorruptions[] = {
    { "inverted byte", [](long k) { return sim::Faults { .corruptAt = k }; } },
    { "lost byte", [](long k) { return sim::Faults { .dropAt = k }; } },
};

// Whether the run left the data right: programmed, the chip holds the buffer and the
// configuration value sent (0); read, the buffer holds the chip.
inline bool DataRight(Exchange exchange, const RunResult& run)
{
    return exchange == Exchange::Program ? run.chip == StartingPoint().buffer && run.configValue == 0
                                         : run.buffer == StartingPoint().chip;
}

} // namespace kvw::test
