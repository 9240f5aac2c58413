#pragma once

#include <cstdint>
#include <string>

#include "ops/OperationCommand.h"

namespace kvw {

class Clock;

// The operations of the auto run, in the order it runs them.
struct AutoStep {
    int32_t bit;
    Operation operation;
    const char* contentText; // its line in autoContent
};

inline constexpr AutoStep kAutoSteps[] = {
    { 1, Operation::Erase, "Erase\n" },
    { 2, Operation::BlankCheck, "Blank Check\n" },
    { 4, Operation::Program, "Program + Boot\n" },
    { 8, Operation::Verify, "Verify Sum\n" },
    { 16, Operation::Security, "Security\n" },
};

inline constexpr int32_t kAutoStepBits = 1 | 2 | 4 | 8 | 16;

// The readable form of an operation set: the texts of its set bits, in bit order.
std::string AutoContentFor(int32_t autoFunction);

// The outcome of the Auto Selection dialog: OK stores the chosen set (other bits cleared),
// Cancel keeps the set; both rebuild autoContent and refresh the views.
void ApplyAutoSelection(SysDoc& doc, bool confirmed, int32_t chosenSet);

// Runs the chosen operations, stopping at the first that fails or is cancelled, and counts a run
// that passed or failed; a cancelled run is neither. The outcome is that of the operation that
// ended the run.
Outcome RunAutoRun(OperationContext& context, Clock& clock);

} // namespace kvw
