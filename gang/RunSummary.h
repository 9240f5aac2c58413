#pragma once

#include <cstdint>
#include <string>

namespace kvw {

class GangRunner;

// The chips of a gang's runs so far, every Writer together.
struct RunSummary {
    size_t writers = 0;
    int passed = 0;
    int failed = 0; // the cancelled ones apart
    int cancelled = 0;
    uint64_t elapsedMs = 0;
};

RunSummary Summarize(const GangRunner& runner, uint64_t elapsedMs);

// "4 Writers | chips: 3 passed, 1 failed, 0 cancelled | yield 75.0 % | 0:12 elapsed". The yield
// counts the chips that were judged: a cancelled chip was not.
std::string DescribeRun(const RunSummary& summary);

} // namespace kvw
