#pragma once

#include <cstdint>
#include <vector>

#include "ops/OperationCommand.h"

namespace kvw {

// What the last compare leaves behind: the chip's image as read, empty unless both reads of the
// whole chip came through.
struct CompareRecord {
    std::vector<uint8_t> chipImage;
};

// The Compare command: reads the chip twice with read all into an image of its own, never into
// the buffer, and compares it with the buffer over the chip's size. The log gets "COMPARE...",
// a line per block that changed on the line, the PASS or FAIL line with its reason and then the
// differing bytes.
Outcome RunCompareCommand(OperationContext& context, CompareRecord& record);

} // namespace kvw
