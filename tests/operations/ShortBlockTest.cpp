// A Writer (or its USB adapter) that stalls in the middle of a block, longer than the port's gap
// between two bytes: the block arrives short. Read and compare take it for a line error and ask
// for the block again, and give up only when it keeps coming short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/CommandFile.h"
#include "tests/operations/WriterBench.h"

namespace kvw {
namespace {

using test::Pattern;
using test::WriterBench;

constexpr const char* kChip = "KV16A08";
constexpr uint32_t kBlock = 0x1200;
constexpr uint32_t kStallBefore = 168; // the block's bytes that come before the stall

// The Writer gives a half-done exchange up soon, so that the read after a failed one need not
// wait long for it.
constexpr int kSoonGiveUpMs = 1000;

// Position on the line, from the first exchange after the faults were set, of the byte of block
// kBlock that follows the stall in its reading `reading` (0 = the first): the code, its echo, the
// packet, then for every reading of a block its 512 bytes, the program's byte and the Writer's
// answer.
long StallPosition(long packetLength, int reading)
{
    constexpr long kReading = 512 + 2;
    return 2 + packetLength + (kBlock / 512 + reading) * kReading + kStallBefore;
}

// Why the command failed, as the log gives it beside its result line.
std::string ResultReason(const SysDoc& doc)
{
    return doc.log.Lines().empty() ? std::string() : doc.log.Lines().back().reason;
}

TEST(ShortBlock, IsALineErrorReadAgainUntilItComesWholeAndFailsAfterThreeShortReadings)
{
    struct Case {
        const char* intent;
        bool compare; // else read
        int stallMs;
        int stalledReadings; // from the first on
        bool passes;
    } cases[] = {
        // The shortest stall stays far past the port's 20 ms gap: a busy machine that lets the
        // program read late sees a stall of not much more than the gap as no stall at all.
        { "read, a stall of 500 ms", false, 500, 1, true },
        { "read, a stall of 1 s", false, 1000, 1, true },
        { "read, a stall of 2 s", false, 2000, 1, true },
        { "read, two readings stalled", false, 500, 2, true },
        { "read, every reading stalled", false, 500, 4, false },
        { "compare, a stall of 500 ms", true, 500, 1, true },
        { "compare, a stall of 1 s", true, 1000, 1, true },
        { "compare, a stall of 2 s", true, 2000, 1, true },
        { "compare, every reading stalled", true, 500, 4, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench(kChip, {}, kSoonGiveUpMs, kvw::kFirstByteMs);
        ASSERT_TRUE(bench.started);
        const long packet = ReadCommandFile(bench.folder.File(std::string(kChip) + "_ReadAll.kcs")).sendCount;
        sim::Faults stalls;
        for (int reading = 0; reading < c.stalledReadings; ++reading)
            stalls.pauses.push_back({ .at = StallPosition(packet, reading), .ms = c.stallMs });
        const std::vector<uint8_t> chip = Pattern(bench.doc->settings->deviceSize);
        bench.sim->SetMemory(chip);
        // Compare passes on a buffer equal to the chip; a read that passes replaces the buffer.
        const std::vector<uint8_t> buffer = c.compare ? chip : std::vector<uint8_t>(chip.size(), 0x5A);
        bench.doc->buffer.Change([&](BufferFile& file) { return file.WriteAt(0, buffer); });
        bench.sim->SetFaults(stalls);

        auto run = [&] { return c.compare ? bench.app->OnCompareMcu() : bench.app->OnReadMcu(); };
        EXPECT_EQ(run().verdict, c.passes ? Verdict::Pass : Verdict::Fail);
        const char* start = c.compare ? "COMPARE..." : "Read Flash...";
        const char* result = c.compare ? (c.passes ? "Compare =>PASS" : "Compare =>FAIL")
                                       : (c.passes ? "Read Flash =>PASS" : "Read Flash=>FAIL");
        EXPECT_EQ(bench.Log(), (std::vector<std::string> { start, "line error in block 0x1200, read again", result }));
        std::string reason = c.passes ? "" : "block 0x1200 arrived short 3 times (168 of 512 bytes)";
        if (!c.passes && c.compare)
            reason += " in the first read";
        EXPECT_EQ(ResultReason(*bench.doc), reason);
        if (c.compare)
            EXPECT_EQ(bench.app->lastCompare.chipImage, c.passes ? chip : std::vector<uint8_t> {});
        else
            EXPECT_EQ(bench.Buffer(), c.passes ? chip : buffer);

        // The Writer, left inside the exchange by a failure, is waited for: the next run passes.
        if (!c.passes) {
            bench.sim->SetFaults({});
            EXPECT_EQ(run().verdict, Verdict::Pass);
            EXPECT_EQ(bench.Log().back(), c.compare ? "Compare =>PASS" : "Read Flash =>PASS");
            EXPECT_EQ(bench.Buffer(), c.compare ? buffer : chip);
        }
    }
}

} // namespace
} // namespace kvw
