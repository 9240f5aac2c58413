// A byte inverted or lost at every position of program and read all: how many the exchanges
// notice. The program exchange carries no sum and read all confirms only each block's last
// byte, so most go unseen; the figures are printed, and only what must hold is asserted: every
// run ends within the bound, and a failed read all leaves the buffer image as it was.

#include <gtest/gtest.h>

#include <iostream>

#include "tests/sweep/SweepRun.h"

namespace kvw::test {
namespace {

struct Tally {
    size_t positions = 0;
    size_t detected = 0; // the exchange ended with FAIL
    size_t unharmed = 0; // passed, and the data are right
    size_t unseen = 0; // passed with wrong data
};

void Count(Tally& tally, bool failed, bool dataRight)
{
    ++tally.positions;
    tally.detected += failed ? 1 : 0;
    tally.unharmed += !failed && dataRight ? 1 : 0;
    tally.unseen += !failed && !dataRight ? 1 : 0;
}

std::string Figures(const Tally& tally)
{
    return std::to_string(tally.positions) + " positions: " + std::to_string(tally.detected) + " FAIL, "
        + std::to_string(tally.unharmed) + " PASS with the right data, " + std::to_string(tally.unseen)
        + " PASS with wrong data";
}

const FaultAtPosition kCorruptions[] = {
    { "inverted byte", [](long k) { return sim::Faults { .corruptAt = k }; } },
    { "lost byte", [](long k) { return sim::Faults { .dropAt = k }; } },
};

class CorruptionCensus : public testing::TestWithParam<Exchange> { };

TEST_P(CorruptionCensus, CountsWhatTheExchangeNotices)
{
    const Exchange exchange = GetParam();
    const RunResult clean = RunExchange(exchange, {}, kCleanFirstByteMs, true);
    ASSERT_TRUE(clean.connected);
    ASSERT_FALSE(clean.failed);
    // Programmed, the chip holds the buffer and the configuration value sent (0); read, the
    // buffer holds the chip.
    auto dataRight = [&](const RunResult& run) {
        return exchange == Exchange::Program ? run.chip == StartingPoint().buffer && run.configValue == 0
                                             : run.buffer == StartingPoint().chip;
    };
    ASSERT_TRUE(dataRight(clean));

    for (const FaultAtPosition& kind : kCorruptions) {
        const std::vector<RunResult> results = RunAtEveryPosition(exchange, kind, clean.line.size());

        Tally fromPc, fromWriter;
        for (size_t k = 0; k < results.size(); ++k) {
            const RunResult& run = results[k];
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(k) + "\n" + run.story);
            EXPECT_TRUE(run.connected);
            EXPECT_LE(run.waitedMs, kBoundMs);
            if (run.failed) {
                EXPECT_EQ(run.buffer, StartingPoint().buffer);
            }
            Count(clean.line[k].fromWriter ? fromWriter : fromPc, run.failed, dataRight(run));
        }
        std::cout << ExchangeName(exchange) << ", " << kind.name << ", to the Writer: " << Figures(fromPc) << "\n"
                  << ExchangeName(exchange) << ", " << kind.name << ", from the Writer: " << Figures(fromWriter)
                  << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Exchanges, CorruptionCensus, testing::Values(Exchange::Program, Exchange::Read),
    [](const testing::TestParamInfo<Exchange>& param) {
        return param.param == Exchange::Program ? "program" : "read_all";
    });

} // namespace
} // namespace kvw::test
