// The Writer stalling before each byte of read all in turn, longer than the port's gap between
// two bytes but well inside the wait bound: every read must pass with the chip's bytes. A stall
// inside a block makes the block arrive short, which is logged as a line error and read again
// (unless a busy machine woke the reader only after the stall, when the block is simply whole);
// a stall anywhere else only makes a reply late.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/sweep/SweepRun.h"

namespace kvw::test {
namespace {

constexpr int kStallMs = 40;
constexpr long kBlockReading = 512 + 2; // the block, the program's byte and the Writer's answer

// Whether position k lies inside a block, past its first byte; the first block begins with the
// Writer's first byte after its echo.
bool InsideABlock(const std::vector<LineByte>& line, size_t k)
{
    size_t first = 2;
    while (first < line.size() && !line[first].fromWriter)
        ++first;
    if (k < first)
        return false;
    long offset = static_cast<long>(k - first) % kBlockReading;
    return offset > 0 && offset < 512;
}

TEST(StallSweep, ReadAllPassesWithTheChipsBytesWhereverTheWriterStalls)
{
    const RunResult clean = RunExchange(Exchange::Read, {}, true);
    ASSERT_FALSE(clean.failed);
    ASSERT_EQ(clean.buffer, StartingPoint().chip);

    const FaultAtPosition stall { "stall",
        [](long k) { return sim::Faults { .pauses = { { .at = k, .ms = kStallMs } } }; } };
    const std::vector<RunResult> results = RunAtEveryPosition(Exchange::Read, stall, clean.line.size());

    size_t passed = 0, readAgain = 0;
    for (size_t k = 0; k < results.size(); ++k) {
        const RunResult& run = results[k];
        SCOPED_TRACE("stall before byte " + std::to_string(k) + "\n" + run.story);
        EXPECT_FALSE(run.failed);
        EXPECT_EQ(run.buffer, StartingPoint().chip);
        bool lineError = run.story.find("log: line error in block ") != std::string::npos;
        EXPECT_TRUE(!lineError || InsideABlock(clean.line, k));
        passed += !run.failed && run.buffer == StartingPoint().chip ? 1 : 0;
        readAgain += lineError ? 1 : 0;
    }
    EXPECT_GT(readAgain, 0u) << "no stall ever made a block arrive short";
    std::cout << "read all, stall of " << kStallMs << " ms: " << results.size() << " positions, " << passed
              << " PASS with the chip's bytes, " << readAgain << " with a block read again\n";
}

} // namespace
} // namespace kvw::test
