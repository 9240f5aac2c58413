/*
 * Runs the compare command against a simulated Writer and checks its verdict, its log, the reason
 * for a failure and what it leaves behind. Each test fills two images, the document's buffer and
 * the simulated chip's memory, and the command has to tell a real difference between them from a
 * byte spoilt on the line. A compare reads the chip twice, so faults and cancels are placed in one
 * read or the other. The buffer must come out of each run as it went in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "ops/AutoRun.h"
#include "tests/operations/WriterBench.h"

namespace kvw {
namespace {

using test::WriterBench;

// The shifted term makes the 256-byte pages differ. Without it the pattern would repeat every 256
// bytes, since 29 * 256 is 0 modulo 256, and a block compared at the wrong offset would still
// match. At 0x1234 the sum is 135140 + 18 = 0x20FF6, which gives F6.
std::vector<uint8_t> ComparedImage(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 29 + (i >> 8)) & 0xFF);
    return bytes;
}

// Why the compare failed, as the log gives it beside its FAIL line; empty without one.
std::string FailReason(const SysDoc& doc)
{
    // Searches by text instead of taking the last line, because a failed compare logs the
    // differing bytes after its FAIL line.
    for (const TextSegment& line : doc.log.Lines())
        if (line.text == "Compare =>FAIL")
            return line.reason;
    return {};
}

// The outgoing byte of read all that carries byte `byte` of the block at `offset`, counted from
// the first exchange after the faults were set: the echo, then each block and its status byte.
long ReadAllByteIndex(uint32_t offset, uint32_t byte)
{
    // Block 0x1200 is the tenth, so its byte 5 has index 1 + 9 * 513 + 5 = 4623. The count holds
    // only while no earlier block has been read again.
    return 1 + static_cast<long>(offset / 512) * 513 + byte;
}

TEST(Compare, NamesEveryDifferingByteAndTellsALineErrorApart)
{
    struct Case {
        const char* intent;
        // Address and new value of each byte in which the chip departs from the buffer; empty
        // leaves the two equal.
        std::map<uint32_t, uint8_t> chipChanges;
        sim::Faults faults;
        std::vector<std::string> log;
        std::string reason; // empty for a PASS
    } cases[] = {
        { .intent = "a chip equal to the buffer passes", .log = { "COMPARE...", "Compare =>PASS" } },
        { .intent = "three wrong bytes are named with the buffer's and the chip's value",
            .chipChanges = { { 0x0010, 0x00 }, { 0x1234, 0xA5 }, { 0x3FFF, 0xFF } },
            .log = { "COMPARE...", "Compare =>FAIL", "3 bytes differ:", "0x00010: buffer D0, chip 00",
                "0x01234: buffer F6, chip A5", "0x03FFF: buffer 22, chip FF" },
            .reason = "3 bytes differ, the first at 0x10" },
        { .intent = "a byte changed on the line in the first read only is a line error, and passes",
            .faults = { .corruptByteAt = ReadAllByteIndex(0x1200, 5) },
            .log = { "COMPARE...", "line error in block 0x1200, read again", "Compare =>PASS" } },
        { .intent = "a silent Writer fails with its reason",
            .faults = { .silent = true },
            .log = { "COMPARE...", "Compare =>FAIL" },
            .reason = "no answer from the Writer to the operation code within 300 ms in the first read" },
        { .intent = "a Writer that hangs up in the second read fails where it stopped",
            // Each read: the code, the 3-byte packet, then one byte per block of 32; the line goes
            // after the second block's byte of the second read.
            .faults = { .closeAfterBytes = (1 + 3 + 32) + (1 + 3 + 2) },
            .log = { "COMPARE...", "Compare =>FAIL" },
            .reason = "the port is not open or its device has gone at block 0x200 in the second read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench("KV16A08", c.faults);
        ASSERT_TRUE(bench.started);
        std::vector<uint8_t> buffer = ComparedImage(bench.doc->settings->deviceSize);
        bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, buffer); });
        // The chip starts as a copy of the buffer, so the differences found are exactly those in
        // chipChanges.
        std::vector<uint8_t> chip = buffer;
        for (auto [address, value] : c.chipChanges)
            chip[address] = value;
        bench.sim->SetMemory(chip);

        Outcome outcome = bench.app->OnCompareMcu();
        EXPECT_EQ(outcome.verdict, c.reason.empty() ? Verdict::Pass : Verdict::Fail);
        EXPECT_EQ(bench.Log(), c.log);
        EXPECT_EQ(FailReason(*bench.doc), c.reason);
        // The caller's outcome and the log's FAIL line must give the same reason, and a PASS gives
        // an empty one in both.
        EXPECT_EQ(Reason(outcome), c.reason);
        EXPECT_EQ(bench.Buffer(), buffer) << "the buffer file is never written";
        EXPECT_FALSE(bench.progress.visible);
        // The wait state has to be released on the failing paths too, or it would outlast the
        // command.
        EXPECT_EQ(bench.progress.waitDepth, 0);
    }
}

// The image read from the chip stays available in lastCompare even when the verdict is FAIL, and
// it has the chip's full length although the buffer is shorter.
TEST(Compare, KeepsTheChipsImageAsRead)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    std::vector<uint8_t> chip = ComparedImage(bench.doc->settings->deviceSize);
    bench.sim->SetMemory(chip);
    std::vector<uint8_t> buffer(100, 0x5A); // shorter than the chip: the rest counts as 0xFF
    bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, buffer); });

    EXPECT_EQ(bench.app->OnCompareMcu().verdict, Verdict::Fail);
    EXPECT_EQ(bench.app->lastCompare.chipImage, chip);
    EXPECT_EQ(bench.Buffer(), buffer);
    size_t differing = 0;
    // Counts the expected differences independently of the command: the first 100 bytes against
    // 0x5A, the rest against 0xFF. Some chip bytes equal these values by chance, so the total is
    // not simply the chip size.
    for (size_t i = 0; i < chip.size(); ++i)
        differing += chip[i] != (i < buffer.size() ? 0x5A : 0xFF);
    EXPECT_EQ(bench.Log().at(2), std::to_string(differing) + " bytes differ, the first 16:");
    // Three lines come first (start, result, heading), then one line for each of the first 16
    // differences, however many there are.
    EXPECT_EQ(bench.Log().size(), 3u + 16u);
}

// Verify compares sums only: two bytes swapped on the chip pass it, and only compare sees them.
TEST(Compare, FollowsVerifyInTheAutoRunWhenChosen)
{
    for (bool chosen : { false, true }) {
        SCOPED_TRACE(chosen ? "compare chosen" : "compare not chosen");
        WriterBench bench("KV16A08");
        ASSERT_TRUE(bench.started);
        std::vector<uint8_t> buffer = ComparedImage(bench.doc->settings->deviceSize);
        bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, buffer); });
        // Verify checks the chip against the stored bufferSum, and so the sum has to be computed
        // after the buffer is filled.
        bench.doc->settings.Edit([&](SettingValues& values) { values.bufferSum = bench.doc->ComputeBufferSum(); });
        std::vector<uint8_t> chip = buffer;
        // A swap keeps the sum, which lets Verify pass, but changes two addresses: 0x100 should
        // hold 01 and 0x101 should hold 1E.
        std::swap(chip[0x100], chip[0x101]);
        bench.sim->SetMemory(chip);
        ApplyAutoSelection(*bench.doc, true, 8 | 16);
        bench.doc->settings.Edit([&](SettingValues& values) { values.ownSettings.compareInAutoRun = chosen; });

        EXPECT_EQ(bench.app->OnAutoRunFunctions().passed(), !chosen);
        std::vector<std::string> log = bench.Log();
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[1], "VERIFY...");
        EXPECT_EQ(log[2].rfind("Verify =>PASS", 0), 0u);
        // Drops the lines up to the Verify result and the run's closing line, leaving what the
        // step after Verify logged.
        std::vector<std::string> middle(log.begin() + 3, log.end() - 1);
        if (chosen)
            EXPECT_EQ(middle,
                (std::vector<std::string> { "COMPARE...", "Compare =>FAIL",
                    "2 bytes differ:", "0x00100: buffer 01, chip 1E", "0x00101: buffer 1E, chip 01" }));
        else
            EXPECT_EQ(middle, (std::vector<std::string> { "SECURITY...", "Security (All bits are zero) =>PASS" }));
        EXPECT_EQ(bench.doc->settings->failCount, chosen ? 1 : 0);
        EXPECT_EQ(bench.sim->Locked(), !chosen) << "security does not follow a FAIL";
        EXPECT_EQ(std::count(bench.clock.sleeps.begin(), bench.clock.sleeps.end(), 500u), chosen ? 6 : 5);
    }
}

TEST(Compare, ACancelInTheSecondReadFailsAndTheNextCompareRunsToItsEnd)
{
    // Short give-up time for the simulated Writer, which the cancel leaves in the middle of an
    // exchange; the compare that follows has to wait until it is ready again.
    constexpr int kGiveUpMs = 300;
    WriterBench bench("KV16A08", {}, kGiveUpMs);
    ASSERT_TRUE(bench.started);
    std::vector<uint8_t> buffer = ComparedImage(bench.doc->settings->deviceSize);
    bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, buffer); });
    bench.sim->SetMemory(buffer);

    std::stop_source stop;
    bench.engine->SetStopToken(stop.get_token());
    // The bar starts again for the second read.
    bench.progress.onStep = [&](int) {
        // Each start of the bar adds a range, so two ranges mean the second read is under way.
        // Later steps may request the stop again, which has no further effect.
        if (bench.progress.ranges.size() == 2)
            stop.request_stop();
    };
    EXPECT_EQ(bench.app->OnCompareMcu().verdict, Verdict::Cancel);
    EXPECT_EQ(bench.Log().back(), "Compare =>FAIL");
    EXPECT_EQ(FailReason(*bench.doc), "cancelled in the second read");
    // The first read was complete by then, yet a cancelled compare must not offer its image as a
    // result.
    EXPECT_TRUE(bench.app->lastCompare.chipImage.empty());

    bench.progress.onStep = nullptr;
    // A stop request cannot be taken back, so the engine needs a fresh token; a default one never
    // reports a stop.
    bench.engine->SetStopToken({});
    EXPECT_EQ(bench.app->OnCompareMcu().verdict, Verdict::Pass);
    EXPECT_EQ(bench.Buffer(), buffer);
}

// The guard comes before the first log line and before any exchange; a last code of -1 shows that
// the simulator recorded none.
TEST(Compare, LeavesTheSkippedChipAlone)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    bench.doc->settings.Edit([&](SettingValues& values) { values.deviceName = "TQ60731"; });
    EXPECT_EQ(bench.app->OnCompareMcu().cause, Cause::SkippedChip);
    EXPECT_TRUE(bench.Log().empty());
    EXPECT_EQ(bench.sim->LastExchange().code, -1);
}

} // namespace
} // namespace kvw
