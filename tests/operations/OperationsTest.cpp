/*
 * Runs the Writer commands (erase, blank check, program, verify, read, transfer, security) from
 * end to end against a simulated Writer. Each test sets up a bench with a chip name and perhaps
 * some faults, gives it a buffer image, runs commands and then compares four views of the result:
 * the verdict, the log, the chip's memory and the recorded exchange. Progress steps, prompts and
 * the sleeps noted by the bench's clock show how a command got there. Failures and cancels must
 * leave the buffer as it was, and where the Writer still answers, a later command must succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "document/ChipSize.h"
#include "files/BufferCommands.h"
#include "link/WriterCodes.h"
#include "ops/AutoRun.h"
#include "session/CommandFile.h"
#include "tests/operations/WriterBench.h"

namespace kvw {
namespace {

using test::Pattern;
using test::WriterBench;

// Intel HEX text for bytes at address 0, 16 per record, with a segment record every 64 KB.
std::string ToHex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char line[80];
    for (size_t at = 0; at < bytes.size(); at += 16) {
        if (at % 0x10000 == 0) {
            // A segment record holds the address divided by 16: for byte 0x10000 it carries 1000.
            // The data records after it start again at offset 0000, as only the low 16 bits fit in
            // their address field.
            unsigned segment = static_cast<unsigned>(at >> 4);
            std::snprintf(line, sizeof line, ":02000002%04X00\n", segment);
            text += line;
        }
        // The last record is shorter when the length is not a multiple of 16; 1000 bytes end in a
        // record of 8.
        size_t n = std::min<size_t>(16, bytes.size() - at);
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at & 0xFFFF));
        text += line;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "%02X", bytes[at + i]);
            text += line;
        }
        text += "00\n";
    }
    return text + ":00000001FF\n";
}

uint32_t SumOf(const std::vector<uint8_t>& bytes)
{
    // The 0u start value makes this an unsigned 32-bit sum. It is not cut to the 24 bits that the
    // Writer reports, so callers that compare with a Writer's sum mask it themselves.
    return std::accumulate(bytes.begin(), bytes.end(), 0u);
}

// Takes the way a user's file takes, through HEX text and OpenIntoBuffer, which commands that
// insist on an opened file need. A failed ASSERT here leaves only this helper; the calling test
// carries on.
void LoadImage(WriterBench& bench, const std::vector<uint8_t>& image)
{
    bench.folder.Write("target.hex", ToHex(image));
    ASSERT_EQ(OpenIntoBuffer(*bench.doc, { bench.folder.File("target.hex") }, bench.prompts), OpenResult::Loaded);
}

// The order matters: the blank check passes only between erase and program, and verify needs the
// programmed chip. Each step relies on the state that the one before left in the simulator.
TEST(Operations, EraseProgramVerifyReadBackGiveTheProgrammedImage)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    std::vector<uint8_t> image = Pattern(bench.doc->settings->deviceSize);
    LoadImage(bench, image);

    EXPECT_EQ(bench.app->OnEraseMcu().verdict, Verdict::Pass);
    EXPECT_EQ(bench.app->OnCheckMcuClear().verdict, Verdict::Pass);
    EXPECT_EQ(bench.app->OnProgramMcu().verdict, Verdict::Pass);
    EXPECT_EQ(bench.sim->Memory(), image);
    EXPECT_EQ(bench.app->OnCheckMcuData().verdict, Verdict::Pass);

    // Empties the buffer first, so that a match after the read can only come from the chip.
    NewBuffer(*bench.doc);
    EXPECT_EQ(bench.app->OnReadMcu().verdict, Verdict::Pass);
    EXPECT_EQ(bench.Buffer(), image);
    EXPECT_EQ(bench.doc->settings->bufferSum, SumOf(image));

    char verifyLine[64];
    // The log shows the sum in lower-case hex without leading zeros and cut to 24 bits.
    std::snprintf(verifyLine, sizeof verifyLine, "Verify =>PASS, Sum: %x H", SumOf(image) & 0xFFFFFF);
    EXPECT_EQ(bench.Log(),
        (std::vector<std::string> { "ERASE...", "Chip Erase =>PASS", "BLANK CHECK...", "Blank Check =>PASS",
            "PROGRAM...", "Program =>PASS", "VERIFY...", verifyLine, "Read Flash...", "Read Flash =>PASS" }));
    EXPECT_FALSE(bench.progress.visible);
    EXPECT_EQ(bench.progress.waitDepth, 0);
    EXPECT_TRUE(bench.prompts.shown.empty());
}

// The end address is widened to the end of its 512-byte block and limited to the chip. For 0x1234
// the last block is 0x1200 to 0x13FF, which makes ten blocks and the address bytes 00 13 FF.
TEST(Operations, ProgramSendsBlocksUpToTheEndAddress)
{
    struct Case {
        const char* intent;
        uint32_t endAddress;
        std::vector<uint8_t> lastBytes; // packet bytes 5 to 7
        // One bar step for each block sent.
        uint16_t barMaximum;
        // The percentage for block i of n is i * 100 / (n - 1) rounded down, so the second of ten
        // shows 11 and the last 100. A single block has no such quotient and shows 100. An empty
        // list leaves the texts unchecked.
        std::vector<std::string> percents;
    } cases[] = {
        { .intent = "end 0x1234: ten blocks",
            .endAddress = 0x1234,
            .lastBytes = { 0x00, 0x13, 0xFF },
            .barMaximum = 10,
            .percents = { "0", "11", "22", "33", "44", "55", "66", "77", "88", "100" } },
        { .intent = "end beyond the chip: the whole 64 KB",
            .endAddress = 0x2FFFF,
            .lastBytes = { 0x00, 0xFF, 0xFF },
            .barMaximum = 128,
            .percents = {} },
        { .intent = "end below one block: one block at 100",
            .endAddress = 0x10,
            .lastBytes = { 0x00, 0x01, 0xFF },
            .barMaximum = 1,
            .percents = { "100" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench("TQ512031");
        ASSERT_TRUE(bench.started);
        // 24 blocks: longer than the ten-block case, so that the end address cuts it off, and
        // shorter than 64 KB, so that the rest has to be filled up.
        std::vector<uint8_t> image = Pattern(0x3000);
        bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, image); });
        bench.doc->settings.Edit([&](SettingValues& values) {
            values.bufferSize = 0x3000;
            values.bufferEndAddress = c.endAddress;
            values.bufferStartAddress = 0x800; // blocks start at 0 all the same
            values.deviceFuseSize = 3;
        });

        EXPECT_EQ(bench.app->OnProgramMcu().verdict, Verdict::Pass);
        sim::ExchangeRecord exchange = bench.sim->LastExchange();
        ASSERT_GE(exchange.packet.size(), 8u);
        // Packet byte 1 carries the deviceFuseSize set above.
        EXPECT_EQ(exchange.packet[1], 3);
        EXPECT_EQ(std::vector<uint8_t>(exchange.packet.begin() + 2, exchange.packet.begin() + 5),
            (std::vector<uint8_t> { 0, 0, 0 }));
        EXPECT_EQ(std::vector<uint8_t>(exchange.packet.begin() + 5, exchange.packet.begin() + 8), c.lastBytes);
        EXPECT_EQ(bench.progress.ranges, std::vector<uint16_t> { c.barMaximum });
        EXPECT_EQ(bench.progress.steps, c.barMaximum);
        for (size_t i = 0; i < c.percents.size(); ++i)
            EXPECT_EQ(bench.progress.stepTexts[i], "\nDevice:TQ512031, \nProgramming " + c.percents[i] + " %");

        // Turns the middle address byte back into a length: 0x13 gives 0x1400, 0x01 gives 0x200
        // and 0xFF gives 0x10000.
        size_t programmed = (c.lastBytes[1] * 256u + 0x100u) & ~0xFFu;
        // Only ever lengthens the image. The larger of the two sizes keeps the copy below within
        // bounds when fewer bytes than the image holds are programmed.
        image.resize(std::max<size_t>(programmed, image.size()), 0xFF);
        std::vector<uint8_t> memory = bench.sim->Memory();
        std::vector<uint8_t> expected(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(programmed));
        // Beyond the programmed part the chip must still be erased.
        expected.resize(memory.size(), 0xFF);
        EXPECT_EQ(memory, expected) << "bytes past the image go out as 0xFF";
        EXPECT_TRUE(std::count(bench.clock.sleeps.begin(), bench.clock.sleeps.end(), 50u) == 1);
    }
}

TEST(Operations, ReadAllTakesARefusedBlockAgainWithinItsBound)
{
    struct Case {
        const char* intent;
        // How many times the simulated Writer refuses a block; 1000 is far more than the read's
        // bound allows.
        int refusals;
        bool passes;
    } cases[] = {
        { .intent = "two refusals, then the block is taken", .refusals = 2, .passes = true },
        { .intent = "a Writer that never confirms fails the read", .refusals = 1000, .passes = false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench("KV16A08", { .refuseReadBlock = c.refusals });
        ASSERT_TRUE(bench.started);
        std::vector<uint8_t> chip = Pattern(bench.doc->settings->deviceSize);
        bench.sim->SetMemory(chip);
        // Much shorter than the chip and of a single value, so a partly stored read would show at
        // once in either length or content.
        std::vector<uint8_t> before(100, 0x5A);
        bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, before); });

        EXPECT_EQ(bench.app->OnReadMcu().verdict, c.passes ? Verdict::Pass : Verdict::Fail);
        // All or nothing: a read that passes replaces the whole buffer, and one that fails leaves
        // even its length alone.
        EXPECT_EQ(bench.Buffer(), c.passes ? chip : before);
        EXPECT_EQ(bench.Log().back(), c.passes ? "Read Flash =>PASS" : "Read Flash=>FAIL");
        // The stored sum has to fit the buffer after both outcomes, although the test itself never
        // sets it.
        EXPECT_EQ(bench.doc->settings->bufferSum, SumOf(bench.Buffer()));
        EXPECT_FALSE(bench.progress.visible);
    }
}

// 1000 is one block of 512 and 488 bytes over. 0 divides evenly but is refused as well, since
// there would be nothing to read.
TEST(Operations, ReadAllRefusesASizeThatIsNotWholeBlocks)
{
    for (uint32_t size : { 0u, 1000u }) {
        SCOPED_TRACE(size);
        WriterBench bench("KV16A08");
        ASSERT_TRUE(bench.started);
        bench.doc->settings.Edit([&](SettingValues& values) { values.deviceSize = size; });
        std::vector<uint8_t> before(64, 0x5A);
        bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, before); });
        EXPECT_EQ(bench.app->OnReadMcu().verdict, Verdict::Fail);
        EXPECT_EQ(bench.Buffer(), before);
        EXPECT_EQ(bench.sim->LastExchange().code, -1) << "nothing was asked of the Writer";
    }
}

// A malformed information file or record must not make the program allocate or send gigabytes.
TEST(Operations, ChipSizesTheWriterCannotAddressAreRefusedBeforeAnything)
{
    struct Case {
        const char* intent;
        // The second and third values are what -1 and 2097151 become when multiplied by 1024 in 32
        // bits.
        uint32_t size;
    } cases[] = {
        { .intent = "no size", .size = 0 },
        { .intent = "-1K in 32 bits", .size = 0xFFFFFC00u },
        { .intent = "2097151K", .size = 0x7FFFFC00u },
        { .intent = "1K past the 24-bit end address", .size = kLargestChipSize + 1024 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench("KV16A08");
        ASSERT_TRUE(bench.started);
        // Loaded while the device size is still the valid one, so that the commands below fail
        // because of the size and not for want of a file.
        LoadImage(bench, Pattern(600));
        std::vector<uint8_t> before = bench.Buffer();
        bench.doc->settings.Edit([&](SettingValues& values) { values.deviceSize = c.size; });
        // Cleared so that the count further down covers the three commands alone, one message
        // each.
        bench.prompts.shown.clear();
        for (Operation op : { Operation::Program, Operation::Transfer, Operation::Read })
            EXPECT_EQ(bench.app->RunOperation(op).verdict, Verdict::Fail);
        EXPECT_EQ(bench.Log(),
            (std::vector<std::string> { "PROGRAM...", "Program =>FAIL", "TRANSFER...", "Transmit Data =>FAIL, Sum: 0 H",
                "Read Flash...", "Read Flash=>FAIL" }));
        EXPECT_EQ(bench.prompts.Texts(), std::vector<std::string>(3, "System can't find device information "));
        EXPECT_EQ(bench.sim->LastExchange().code, -1) << "nothing was sent";
        EXPECT_EQ(bench.Buffer(), before);
    }
}

// The chip has 128 blocks, but the bar moves in percent: 100 steps with the texts 0 to 99, not one
// step per block.
TEST(Operations, ReadAllOf64KbStepsTheBarAHundredTimes)
{
    WriterBench bench("TQ512031");
    ASSERT_TRUE(bench.started);
    EXPECT_EQ(bench.app->OnReadMcu().verdict, Verdict::Pass);
    EXPECT_EQ(bench.progress.ranges, std::vector<uint16_t> { 100 });
    ASSERT_EQ(bench.progress.steps, 100);
    EXPECT_EQ(bench.progress.stepTexts.front(), "\n Reading 0 %");
    EXPECT_EQ(bench.progress.stepTexts.back(), "\n Reading 99 %");
    // The simulated chip starts erased, so each of its 65536 bytes adds 255.
    EXPECT_EQ(bench.doc->settings->bufferSum, 255u * 65536u) << "a plain 32-bit sum";
}

// Transfer sends 16384 bytes although the image has only 1000, and judges the Writer's answer by
// the sum of what it sent, padding included. The program then tells the Writer its verdict, 0xAA
// for a match and 0x55 for a mismatch.
TEST(Operations, TransferSendsTheWholeChipAndComparesItsOwnSum)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    std::vector<uint8_t> image = Pattern(1000);
    LoadImage(bench, image);
    bench.doc->settings.Edit([&](SettingValues& values) { values.autoFunction = 0x1F; });

    EXPECT_EQ(bench.app->OnSendCodeToWriter().verdict, Verdict::Pass);
    EXPECT_EQ(bench.Log().back(), "Transmit Data to MCU =>PASS");
    // The command may return before the simulator has taken in that last byte, and the recorded
    // exchange is complete only once it is idle.
    ASSERT_TRUE(bench.sim->WaitIdle()) << "the verdict is the program's last byte";
    sim::ExchangeRecord exchange = bench.sim->LastExchange();
    EXPECT_EQ(exchange.pollBytes, (std::vector<uint8_t> { 0x1F, 0x1F })) << "the operation set is the poll byte";
    EXPECT_EQ(exchange.verdict, std::optional<uint8_t>(0xAA));
    EXPECT_EQ(std::count(bench.clock.sleeps.begin(), bench.clock.sleeps.end(), 400u), 5);
    // Two bars in turn: 5 steps for the erase phase, then 33, one more than the chip's 32 blocks.
    EXPECT_EQ(bench.progress.ranges, (std::vector<uint16_t> { 5, 33 }));
    EXPECT_EQ(bench.progress.stepTexts.front(), "Erasing Data Flash...");

    bench.sim->SetFaults({ .wrongSumFor = 0x05 });
    EXPECT_EQ(bench.app->OnSendCodeToWriter().verdict, Verdict::Fail);
    // The 1000 image bytes plus 15384 bytes of 0xFF, cut to 24 bits.
    uint32_t sent = (SumOf(image) + (16384 - 1000) * 255u) & 0xFFFFFF;
    char line[64];
    // The fault makes the Writer report one more than it received, and the FAIL line shows the
    // Writer's figure.
    std::snprintf(line, sizeof line, "Transmit Data =>FAIL, Sum: %x H", sent + 1);
    EXPECT_EQ(bench.Log().back(), line);
    ASSERT_TRUE(bench.sim->WaitIdle());
    EXPECT_EQ(bench.sim->LastExchange().verdict, std::optional<uint8_t>(0x55));
}

// An erased chip of 192 KB sums to 255 * 196608 = 0x2FD0000, of which the Writer can report only
// FD0000. Comparing the full stored sum with that would fail a good chip.
TEST(Operations, VerifyComparesTheLow24BitsOfTheBufferSum)
{
    WriterBench bench("KV192D1");
    ASSERT_TRUE(bench.started);
    // above 2^24: the Writer reports only 24 bits
    bench.doc->settings.Edit([](SettingValues& values) { values.bufferSum = 255u * 196608u; });
    EXPECT_EQ(bench.app->OnCheckMcuData().verdict, Verdict::Pass);
    EXPECT_EQ(bench.Log().back(), "Verify =>PASS, Sum: fd0000 H");
    EXPECT_EQ(bench.sim->LastExchange().pollBytes.size(), 2u);

    bench.doc->settings.Edit([&](SettingValues& values) { values.bufferSum = 0xABC; });
    EXPECT_EQ(bench.app->OnCheckMcuData().verdict, Verdict::Fail);
    // On a mismatch the line still gives the Writer's sum, not the buffer's 0xABC.
    EXPECT_EQ(bench.Log().back(), "Verify =>FAIL, Sum: fd0000 H");
}

TEST(Operations, EveryFaultGivesTheFailLineAndLeavesTheBufferAlone)
{
    struct Case {
        const char* intent;
        // Unset fields of the fault record count as off. For wrongStatus and dropByteAt that means
        // a negative value, which the branches below test for.
        sim::Faults faults;
        bool writerGone; // every later exchange fails too
    } cases[] = {
        { .intent = "silent Writer", .faults = { .silent = true }, .writerGone = true },
        { .intent = "wrong echo", .faults = { .wrongEchoFor = 0x06 }, .writerGone = false },
        { .intent = "wrong status", .faults = { .wrongStatus = 0x04 }, .writerGone = false },
        { .intent = "line closed after the packet", .faults = { .closeAfterBytes = 10 }, .writerGone = true },
        { .intent = "a dropped byte mid-block", .faults = { .dropByteAt = 5 }, .writerGone = false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench("KV16A08", c.faults);
        ASSERT_TRUE(bench.started);
        std::vector<uint8_t> before = Pattern(300);
        bench.doc->buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, before); });
        uint64_t startMs = bench.clock.NowMs();

        // The wrong status is tied to one operation code, so that case has to run security; a read
        // would not meet the fault.
        Outcome outcome = c.faults.wrongStatus >= 0 ? bench.app->OnProtectMcuCode() : bench.app->OnReadMcu();
        if (c.faults.wrongStatus >= 0) {
            EXPECT_EQ(outcome.verdict, Verdict::Fail);
            EXPECT_EQ(bench.Log().back(), "Security =>FAIL");
            continue;
        }
        if (c.faults.dropByteAt >= 0) {
            // A short block is refused by the Writer's own check and sent again.
            EXPECT_EQ(outcome.verdict, Verdict::Pass);
            // This fault is one the read recovers from, so here the buffer does change and must
            // equal the chip.
            EXPECT_EQ(bench.Buffer(), bench.sim->Memory());
            continue;
        }
        EXPECT_EQ(outcome.verdict, Verdict::Fail);
        EXPECT_EQ(Reason(outcome), bench.doc->log.Lines().back().reason) << "the line's reason is the outcome's";
        EXPECT_EQ(bench.Buffer(), before);
        EXPECT_EQ(bench.Log().back(), "Read Flash=>FAIL");
        // Measured on the bench's clock: a failure has to show within three first-byte timeouts
        // and may not hang on.
        EXPECT_LE(bench.clock.NowMs() - startMs, uint64_t { 3 * WriterBench::kFirstByteMs });
        // The wrong echo is limited to code 0x06, so the erase that follows works. A silent or
        // closed line fails it as well.
        EXPECT_EQ(bench.app->OnEraseMcu().verdict, c.writerGone ? Verdict::Fail : Verdict::Pass);
    }
}

TEST(Operations, EraseAcceptsABusyByteBeforeItsStatus)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    // The field names the operation whose final status is spoilt, so 0x00 stands for the erase and
    // does not mean "no fault".
    bench.sim->SetFaults({ .wrongStatus = 0x00 });
    EXPECT_EQ(bench.app->OnEraseMcu().verdict, Verdict::Fail);
    bench.sim->SetFaults({});
    // Runs on the same bench, which shows that the failed erase left the link ready for another
    // command.
    EXPECT_EQ(bench.app->OnEraseMcu().verdict, Verdict::Pass);
}

// Two guards that leave different traces. A skipped chip returns before the start line, so its log
// stays empty, while a missing file is reported after the start line. Security is exempt from the
// first guard and really locks the chip.
TEST(Operations, CommandsGuardAndFileCheck)
{
    WriterBench skipped("TQ60731");
    ASSERT_TRUE(skipped.started);
    for (Operation op : { Operation::Program, Operation::Verify, Operation::Transfer, Operation::Read })
        EXPECT_EQ(skipped.app->RunOperation(op).cause, Cause::SkippedChip);
    EXPECT_TRUE(skipped.Log().empty());
    EXPECT_EQ(skipped.app->OnProtectMcuCode().verdict, Verdict::Pass);
    EXPECT_EQ(skipped.Log().back(), "Security (All bits are zero) =>PASS");
    EXPECT_TRUE(skipped.sim->Locked());

    WriterBench noFile("KV16A08");
    ASSERT_TRUE(noFile.started);
    EXPECT_EQ(noFile.app->OnProgramMcu().cause, Cause::NoFile);
    EXPECT_EQ(noFile.app->OnSendCodeToWriter().cause, Cause::NoFile);
    EXPECT_EQ(noFile.Log(),
        (std::vector<std::string> {
            "PROGRAM...", "The target file isn't opened.", "TRANSFER...", "The target file isn't opened." }));
    EXPECT_EQ(noFile.sim->LastExchange().code, -1) << "nothing was sent";
}

// The command file is removed after the bench has started and before the command needs it. The
// failure must surface before a packet goes out, so the chip stays erased and the progress display
// is closed.
TEST(Operations, MissingCommandFileFailsWithoutSendingAPacket)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    std::remove(bench.folder.File("KV16A08_Program.kcs").c_str());
    LoadImage(bench, Pattern(600));
    EXPECT_EQ(bench.app->OnProgramMcu().verdict, Verdict::Fail);
    EXPECT_EQ(bench.prompts.Texts(), std::vector<std::string> { "Open Command File FAIL!" });
    EXPECT_EQ(bench.sim->LastExchange().code, -1) << "no packet after the echo";
    EXPECT_FALSE(bench.progress.visible);
    EXPECT_TRUE(bench.sim->Memory() == std::vector<uint8_t>(bench.doc->settings->deviceSize, 0xFF));
}

// The log line stays the system's own; the reason lies beside it.
TEST(Operations, EveryFailLineCarriesItsReason)
{
    test::TempFolder sample;
    sample.CopySampleData();
    // Length of the packet that a read sends after its code, taken from the sample file before the
    // cases are built. The last case adds the code byte and one byte for each of three blocks, so
    // the line goes at the third block, 0x400.
    long readAllPacket = ReadCommandFile(sample.File("KV16A08_ReadAll.kcs")).sendCount;
    struct Case {
        const char* intent;
        sim::Faults faults;
        Operation operation;
        const char* failLine;
        const char* reason;
    } cases[] = {
        { "no echo", { .wrongEchoFor = kOpErase }, Operation::Erase, "Chip Erase =>FAIL",
            "the Writer did not echo the operation code" },
        { "a wrong status", { .wrongStatus = kOpBlankCheck }, Operation::BlankCheck, "Blank Check =>FAIL",
            "the Writer answered 0x55 for the final status" },
        { "a silent Writer", { .silent = true }, Operation::Security, "Security =>FAIL",
            "no answer from the Writer to the operation code within 300 ms" },
        { "the line gone after the third block's echo", { .closeAfterBytes = 1 + readAllPacket + 3 }, Operation::Read,
            "Read Flash=>FAIL", "the port is not open or its device has gone at block 0x400" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        WriterBench bench("KV16A08", c.faults);
        ASSERT_TRUE(bench.started);
        EXPECT_EQ(bench.app->RunOperation(c.operation).verdict, Verdict::Fail);
        ASSERT_FALSE(bench.doc->log.Lines().empty());
        EXPECT_EQ(bench.doc->log.Lines().back().text, c.failLine);
        // The reason names the stage: the echo, the final status, the first answer or the block
        // reached.
        EXPECT_EQ(bench.doc->log.Lines().back().reason, c.reason);
    }
}

// Cancel at a block chosen at random (from a fixed seed, so that a failure repeats): the FAIL
// line says "cancelled", a read leaves the buffer as it was, and the same command then passes.
TEST(Operations, CancelAtARandomBlockThenTheSameCommandPasses)
{
    // Keeps the wait short for a Writer left inside the cancelled exchange, which the repeated
    // command has to sit out.
    constexpr int kGiveUpMs = 1000;
    std::mt19937 random(7310);
    struct Case {
        Operation operation;
        const char* failLine;
    } cases[] = {
        { Operation::Program, "Program =>FAIL" },
        { Operation::Read, "Read Flash=>FAIL" },
    };
    for (const Case& c : cases) {
        WriterBench bench("KV16A08", {}, kGiveUpMs);
        ASSERT_TRUE(bench.started);
        std::vector<uint8_t> image = Pattern(bench.doc->settings->deviceSize);
        LoadImage(bench, image);
        // A read needs something on the chip to fetch and a buffer that does not already hold it.
        if (c.operation == Operation::Read) {
            ASSERT_EQ(bench.app->OnProgramMcu().verdict, Verdict::Pass);
            NewBuffer(*bench.doc);
        }
        std::vector<uint8_t> bufferBefore = bench.Buffer();

        int blocks = static_cast<int>(bench.doc->settings->deviceSize / kBlockSize);
        // With 32 blocks the step lies between 1 and 24, so the cancel always comes while blocks
        // are still outstanding. Both cases draw from the same generator and so get successive
        // numbers.
        int stopAt = std::uniform_int_distribution<int>(1, blocks * 3 / 4)(random);
        SCOPED_TRACE("cancelled at step " + std::to_string(stopAt));
        std::stop_source stop;
        bench.engine->SetStopToken(stop.get_token());
        // Programming the chip for the read case has already moved the bar; without this the steps
        // would not count from the start of the cancelled command.
        bench.progress.Clear();
        bench.progress.onStep = [&](int steps) {
            if (steps == stopAt)
                stop.request_stop();
        };
        EXPECT_EQ(bench.app->RunOperation(c.operation).verdict, Verdict::Cancel);
        EXPECT_EQ(bench.doc->log.Lines().back().text, c.failLine);
        EXPECT_EQ(bench.doc->log.Lines().back().reason, "cancelled");
        EXPECT_EQ(bench.progress.steps, stopAt) << "not one block further";
        EXPECT_EQ(bench.Buffer(), bufferBefore) << "a cancelled read leaves the buffer as it was";

        bench.progress.onStep = nullptr;
        // The old token would stay in its stopped state and cancel the repeated command too.
        bench.engine->SetStopToken({});
        EXPECT_EQ(bench.app->RunOperation(c.operation).verdict, Verdict::Pass);
        // A repeated program starts over on the partly written chip, without an erase between, and
        // has to complete the image.
        EXPECT_EQ(bench.sim->Memory(), image);
        if (c.operation == Operation::Read) {
            EXPECT_EQ(bench.Buffer(), image);
        }
    }
}

} // namespace
} // namespace kvw
