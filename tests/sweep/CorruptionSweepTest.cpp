// A byte inverted or lost at every position of program and read all. The program exchange
// carries no sum and read all confirms only each block's last byte, so most of them go unseen
// (bench/CorruptionCensusMain.cpp counts them); what must hold whatever the byte: every run
// ends within the bound, and a failed read all leaves the buffer image as it was.

#include <gtest/gtest.h>

#include "tests/sweep/CorruptionRuns.h"

namespace kvw::test {
namespace {

class CorruptionSweep : public testing::TestWithParam<Exchange> { };

TEST_P(CorruptionSweep, EveryRunEndsWithinTheBoundAndAFailureLeavesTheBuffer)
{
    const Exchange exchange = GetParam();
    const RunResult clean = RunExchange(exchange, {}, true);
    ASSERT_TRUE(clean.connected);
    ASSERT_FALSE(clean.failed);
    ASSERT_TRUE(DataRight(exchange, clean));

    for (const FaultAtPosition& kind : kCorruptions) {
        const std::vector<RunResult> results = RunAtEveryPosition(exchange, kind, clean.line.size());
        for (size_t k = 0; k < results.size(); ++k) {
            const RunResult& run = results[k];
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(k) + "\n" + run.story);
            EXPECT_TRUE(run.connected);
            EXPECT_LE(run.waitedMs, kBoundMs);
            if (run.failed) {
                EXPECT_EQ(run.buffer, StartingPoint().buffer);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exchanges, CorruptionSweep, testing::Values(Exchange::Program, Exchange::Read),
    [](const testing::TestParamInfo<Exchange>& param) {
        return param.param == Exchange::Program ? "program" : "read_all";
    });

} // namespace
} // namespace kvw::test
