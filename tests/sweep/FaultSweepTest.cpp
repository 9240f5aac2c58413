// Every exchange with the Writer, cut and silenced after each of its bytes: the program must
// end it with its FAIL (or CANCEL) within the wait bound, and leave the buffer image and the
// record file as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "tests/sweep/SweepRun.h"

namespace kvw::test {
namespace {

// The position of the last byte the program needs: the Writer's last, as past it the program
// only has its own last words to say (a verdict, the loader's leave) which nothing answers; of
// the configuration reply only the first byte is the value, the rest may be missing.
size_t LastNeededByte(Exchange exchange, const std::vector<LineByte>& line)
{
    std::vector<size_t> fromWriter;
    for (size_t k = 0; k < line.size(); ++k)
        if (line[k].fromWriter)
            fromWriter.push_back(k);
    if (exchange == Exchange::ConfigRead && fromWriter.size() >= 2)
        return fromWriter[1]; // past the echo
    return fromWriter.empty() ? 0 : fromWriter.back();
}

const FaultAtPosition kCutsAndSilences[] = {
    { "cut", [](long k) { return sim::Faults { .cutAfter = k }; } },
    { "silent", [](long k) { return sim::Faults { .silentAfter = k }; } },
};

class FaultSweep : public testing::TestWithParam<Exchange> { };

TEST_P(FaultSweep, EveryCutAndSilenceEndsInFailWithinTheBoundAndChangesNothing)
{
    const Exchange exchange = GetParam();
    const RunResult clean = RunExchange(exchange, {}, true);
    ASSERT_TRUE(clean.connected);
    ASSERT_FALSE(clean.failed) << "the exchange passes on a good line";
    ASSERT_FALSE(clean.line.empty());
    const size_t positions = LastNeededByte(exchange, clean.line) + 1;

    for (const FaultAtPosition& kind : kCutsAndSilences) {
        const std::vector<RunResult> results = RunAtEveryPosition(exchange, kind, positions);

        size_t failedInBound = 0, overBound = 0, changed = 0;
        int64_t longest = 0;
        for (size_t k = 0; k < results.size(); ++k) {
            const RunResult& run = results[k];
            SCOPED_TRACE(std::string(kind.name) + " after byte " + std::to_string(k) + "\n" + run.story);
            EXPECT_TRUE(run.connected);
            EXPECT_TRUE(run.failed);
            EXPECT_LE(run.waitedMs, kBoundMs);
            bool same = run.buffer == StartingPoint().buffer && run.record == StartingPoint().record;
            EXPECT_TRUE(same) << "BufferData.bin or Sys_Record.INI changed";
            failedInBound += run.failed && run.waitedMs <= kBoundMs ? 1 : 0;
            overBound += run.waitedMs > kBoundMs ? 1 : 0;
            changed += same ? 0 : 1;
            longest = std::max(longest, run.waitedMs);
        }
        std::cout << ExchangeName(exchange) << ", " << kind.name << ": " << positions << " positions, " << failedInBound
                  << " FAIL within " << kBoundMs << " ms, " << overBound << " over the bound, " << changed
                  << " with data changed; longest " << longest << " ms\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Exchanges, FaultSweep,
    testing::Values(Exchange::Connect, Exchange::Erase, Exchange::BlankCheck, Exchange::Security, Exchange::Program,
        Exchange::Verify, Exchange::Transfer, Exchange::Read, Exchange::ConfigRead, Exchange::FirmwareUpdate),
    [](const testing::TestParamInfo<Exchange>& param) {
        std::string name = ExchangeName(param.param);
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace kvw::test
