/*
 * Drives whole firmware updates and compares what went to the loader, what the user was shown, how
 * the bar moved and what the simulated Writer holds afterwards. The helpers work out the expected
 * values from the file's bytes: SentBlock gives a block in sending order, Programmed the final
 * area, BlockSteps the order of commands. A test makes a bench, writes the firmware file, runs the
 * update and then looks at the log, prompts and steps. Faults, replies and callbacks are set up
 * before the update, since it runs to its end within the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/IspUpdater.h"
#include "tests/isp/IspBench.h"

namespace kvw::test {
namespace {

using Lines = std::vector<std::string>;

constexpr size_t kFirmwareArea = 0x10000;
// This is 127 blocks of 512 bytes; the byte at 0xFE00 is the first that stays behind.
constexpr size_t kSentArea = 0xFE00; // the top block is never sent

// A silent Writer is sent just one enter, an answering one gets both. These four commands take 1 +
// 1 + 4 + 3 = 9 bytes, which is where the first block header starts.
const Lines kPrologue = { "enter", "enter", "version 10", "erase" };

// Byte i is i modulo 256: every block reads 00 01 ... FF 00 01 ... FF.
Bytes Counting(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// Differs from block to block, so that a block sent to the wrong place shows.
Bytes Pattern(size_t length)
{
    Bytes bytes(length);
    // 512 * 31 is a multiple of 256, so without the second term each block would read the same.
    // With it byte 0 is 0 and byte 512 is 1, and the 128 blocks of the area all differ.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    return bytes;
}

std::string AsText(const Bytes& bytes)
{
    return { bytes.begin(), bytes.end() };
}

// The block at address as it goes out: highest address first, 0xFF past the end of the file.
Bytes SentBlock(const Bytes& file, uint32_t address)
{
    Bytes block(512, 0xFF);
    for (uint32_t i = 0; i < 512; ++i) {
        // For 1000 bytes and address 0x200, i = 0 to 23 point at 1023 down to 1000, past the end,
        // and keep 0xFF; i = 24 takes file[999].
        uint32_t at = address + 511 - i;
        if (at < file.size())
            block[i] = file[at];
    }
    return block;
}

// The loader's area after the update: the file below the top block, 0xFF elsewhere.
Bytes Programmed(const Bytes& file)
{
    Bytes area(kFirmwareArea, 0xFF);
    // A longer file is cut at 0xFE00; a shorter one leaves 0xFF from its end on.
    std::copy_n(file.begin(), std::min(file.size(), kSentArea), area.begin());
    return area;
}

std::string BlockStep(const char* what, uint32_t address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s %04X", what, address);
    return text;
}

// Header and data of every block from first down to 0, then leaving.
Lines BlockSteps(uint32_t first)
{
    Lines steps = kPrologue;
    // The end is tested after block 0 is listed: address is unsigned, so it would wrap instead of
    // going below zero. first has to be a multiple of 512, or the countdown would step over 0.
    for (uint32_t address = first;; address -= 512) {
        steps.push_back(BlockStep("header", address));
        steps.push_back(BlockStep("data", address));
        if (address == 0)
            break;
    }
    steps.push_back("leave");
    return steps;
}

std::string BlockText(const std::string& name, int percent)
{
    // The percentage is the share already sent when the block begins, rounded down: the second
    // block of 1000 bytes shows 512 * 100 / 1000 = 51.
    return name + "\nFile: " + name + "\nProgramming " + std::to_string(percent) + " %";
}

const Lines kPassed = { "ISP Update...", "ISP Update =>PASS" };
const Lines kCancelled = { "ISP Update...", "ISP Update =>CANCEL" };
const char* const kFirstQuestion = "Please open file for ISP download";
const char* const kSecondQuestion = "This Process will change Writer code!";
const Lines kQuestions = { kFirstQuestion, kSecondQuestion };

Lines Questions(Lines more)
{
    more.insert(more.begin(), kQuestions.begin(), kQuestions.end());
    return more;
}

TEST(IspUpdate, AThousandBytesGoOutAsTwoBlocksFromTheTopDown)
{
    IspBench bench;
    ASSERT_TRUE(bench.started);
    Bytes file = Counting(1000);
    // The mixed case shows that the display puts the name in lower case, as the step texts below
    // expect.
    bench.folder.Write("Writer.BIN", AsText(file));

    EXPECT_TRUE(bench.Update("Writer.BIN"));
    EXPECT_EQ(bench.Log(), kPassed);

    ASSERT_EQ(bench.prompts.shown.size(), 2u) << "the two questions and nothing else";
    const Message& first = bench.prompts.shown[0];
    const Message& second = bench.prompts.shown[1];
    EXPECT_EQ(first.text, kFirstQuestion);
    EXPECT_EQ(first.caption, "ISP System");
    EXPECT_EQ(first.icon, MessageIcon::Information);
    EXPECT_EQ(second.text, kSecondQuestion);
    EXPECT_EQ(second.caption, "Warning Message");
    EXPECT_EQ(second.icon, MessageIcon::Warning);

    LoaderStream sent = bench.Sent();
    EXPECT_EQ(sent.steps, BlockSteps(0x200));
    // This is an ASSERT because the slices below would run past the end of a shorter stream. A
    // block takes a 7-byte header and 512 bytes of data, so the second header starts at 9 + 519 =
    // 528.
    ASSERT_GE(sent.raw.size(), 9u + 2 * (7 + 512));
    // After the command byte come the block's last address, 0x03FF, and the address just below its
    // first, 0x01FF, then the two guard bytes.
    EXPECT_EQ(Bytes(sent.raw.begin() + 9, sent.raw.begin() + 16), (Bytes { 0x01, 0x03, 0xFF, 0x01, 0xFF, 0x5A, 0xA5 }));
    // For block 0 the address below the first wraps to 0xFFFF.
    EXPECT_EQ(
        Bytes(sent.raw.begin() + 528, sent.raw.begin() + 535), (Bytes { 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0x5A, 0xA5 }));
    EXPECT_EQ(sent.blocks[0x200], SentBlock(file, 0x200));
    EXPECT_TRUE(std::all_of(sent.blocks[0x200].begin(), sent.blocks[0x200].begin() + 24, [](uint8_t byte) {
        return byte == 0xFF;
    })) << "the 24 bytes past the end go first";
    EXPECT_EQ(sent.blocks[0x200][24], file[0x3E7]);
    EXPECT_EQ(Bytes(sent.blocks[0].begin(), sent.blocks[0].begin() + 2), (Bytes { 0xFF, 0xFE }));
    EXPECT_EQ(sent.blocks[0], SentBlock(file, 0));

    EXPECT_EQ(bench.progress.ranges, (std::vector<uint16_t> { 4, 2 })) << "erase, then the blocks";
    // The erase sets a range and texts but does not call StepIt, so just the blocks appear here.
    EXPECT_EQ(bench.progress.stepTexts, (Lines { BlockText("writer.bin", 0), BlockText("writer.bin", 51) }));
    EXPECT_FALSE(bench.progress.visible);
    EXPECT_EQ(bench.progress.waitDepth, 0);
    EXPECT_EQ(bench.sim->Firmware(), Programmed(file));
    EXPECT_FALSE(bench.sim->InLoader());
}

TEST(IspUpdate, FirmwareSizesNearTheTopOfTheArea)
{
    struct Case {
        const char* intent;
        size_t size;
        // The highest block that holds a byte of the file, but at most 0xFC00.
        uint32_t firstBlock;
        // This is size / 512 + 1, taken from the file's size and not from the blocks sent: 0x10000
        // gives 129 for 127 blocks, and 512 gives 2 for one block.
        uint16_t barMaximum;
        // Shown at the start of block 0. For 0x10000 bytes, 126 blocks are out by then, and 64512
        // * 100 / 65536 rounds down to 98.
        int lastPercent;
    } cases[] = {
        { .intent = "64 KB: 127 blocks, the last 512 bytes never sent",
            .size = 0x10000,
            .firstBlock = 0xFC00,
            .barMaximum = 129,
            .lastPercent = 98 },
        { .intent = "0xFE00 bytes also start at 0xFC00",
            .size = 0xFE00,
            .firstBlock = 0xFC00,
            .barMaximum = 128,
            .lastPercent = 99 },
        { .intent = "0xFE01 bytes: the byte at 0xFE00 is not sent",
            .size = 0xFE01,
            .firstBlock = 0xFC00,
            .barMaximum = 128,
            .lastPercent = 99 },
        { .intent = "one whole block", .size = 512, .firstBlock = 0, .barMaximum = 2, .lastPercent = 0 },
        { .intent = "one byte into the second block",
            .size = 513,
            .firstBlock = 0x200,
            .barMaximum = 2,
            .lastPercent = 99 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        IspBench bench;
        ASSERT_TRUE(bench.started);
        Bytes file = Pattern(c.size);
        bench.folder.Write("writer.bin", AsText(file));

        EXPECT_TRUE(bench.Update("writer.bin"));
        EXPECT_EQ(bench.Log(), kPassed);
        LoaderStream sent = bench.Sent();
        EXPECT_EQ(sent.steps, BlockSteps(c.firstBlock));
        EXPECT_EQ(sent.blocks[c.firstBlock], SentBlock(file, c.firstBlock));
        EXPECT_EQ(bench.progress.ranges.back(), c.barMaximum);
        EXPECT_EQ(bench.progress.stepTexts.size(), c.firstBlock / 512 + 1);
        EXPECT_EQ(bench.progress.stepTexts.back(), BlockText("writer.bin", c.lastPercent));
        EXPECT_EQ(bench.sim->Firmware(), Programmed(file));
    }
}

TEST(IspUpdate, AWrongSumIsRepeatedWithoutMovingTheBar)
{
    IspBench bench({ .faults = { .wrongLoaderSums = 1 } });
    ASSERT_TRUE(bench.started);
    Bytes file = Counting(1000);
    bench.folder.Write("writer.bin", AsText(file));

    EXPECT_TRUE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), kPassed);
    Lines expected = kPrologue;
    // The wrong sum falls on the first block sent. After the repeat command its header and data go
    // out again before the next block begins.
    expected.insert(expected.end(),
        { "header 0200", "data 0200", "repeat 0200", "header 0200", "data 0200", "header 0000", "data 0000", "leave" });
    LoaderStream sent = bench.Sent();
    EXPECT_EQ(sent.steps, expected);
    EXPECT_EQ(bench.progress.stepTexts, (Lines { BlockText("writer.bin", 0), BlockText("writer.bin", 51) }));
    EXPECT_EQ(bench.sim->Firmware(), Programmed(file));
}

TEST(IspUpdate, ASumThatKeepsDifferingEndsAfterItsRounds)
{
    // Enough wrong sums to outlast the rounds allowed for one block, so the first block never gets
    // through.
    IspBench bench({ .faults = { .wrongLoaderSums = 1000 } });
    ASSERT_TRUE(bench.started);
    bench.folder.Write("writer.bin", AsText(Counting(1000)));

    EXPECT_FALSE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), kCancelled);
    EXPECT_EQ(bench.prompts.Texts(), Questions({ "ISP Program Fail!" }));
    Lines expected = kPrologue;
    for (int round = 0; round < kLoaderRoundsPerBlock; ++round) {
        // The repeat command stands between rounds, so n rounds give n - 1 of them and none
        // follows the last.
        if (round > 0)
            expected.push_back("repeat 0200");
        expected.insert(expected.end(), { "header 0200", "data 0200" });
    }
    EXPECT_EQ(bench.Sent().steps, expected) << "no leave after a failed programming";
    // The bar steps when a block begins, and the second block never does.
    EXPECT_EQ(bench.progress.stepTexts.size(), 1u);
    EXPECT_FALSE(bench.progress.visible) << "the progress display goes away on failure too";
    EXPECT_EQ(bench.progress.waitDepth, 0);
}

TEST(IspUpdate, ABusyLoaderIsAskedAgainAfterASecond)
{
    IspBench bench({ .busyReplies = true });
    ASSERT_TRUE(bench.started);
    Bytes file = Pattern(100);
    bench.folder.Write("writer.bin", AsText(file));

    EXPECT_TRUE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), kPassed);
    EXPECT_EQ(bench.Sent().steps,
        (Lines { "enter", "enter", "version 10", "version 08", "erase", "header 0000", "data 0000", "leave" }));
    // Counting the one-second sleeps, instead of comparing the whole list, leaves room for sleeps
    // of other lengths.
    EXPECT_EQ(std::count(bench.clock.sleeps.begin(), bench.clock.sleeps.end(), 1000u), 2)
        << "the pause before the second query and the erase's";
    EXPECT_EQ(bench.sim->Firmware(), Programmed(file)) << "0xA5 before the erase's 0xAA is waited out";
}

// Cancel in the loader's one-second pause before the second version query, before the erase: the
// loader is sent away, the update says why, and the next update passes.
TEST(IspUpdate, ACancelBeforeTheEraseLeavesTheLoaderAndTheNextUpdatePasses)
{
    IspBench bench({ .busyReplies = true });
    ASSERT_TRUE(bench.started);
    Bytes file = Pattern(100);
    bench.folder.Write("writer.bin", AsText(file));
    Bytes before = bench.sim->Firmware();
    std::stop_source stop;
    bench.engine->SetStopToken(stop.get_token());
    // The clock's sleep hook fixes the moment: the stop falls within the pause, with no second
    // thread and no real waiting.
    bench.clock.onSleep = [&stop](uint32_t milliseconds) {
        if (milliseconds == kLoaderAskAgainPauseMs)
            stop.request_stop();
    };

    EXPECT_FALSE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), (Lines { "ISP Update...", "ISP Update =>CANCEL" }));
    // The log text is the same as for a failed update, so the reason is what tells this cancel
    // apart.
    EXPECT_EQ(bench.doc->log.Lines().back().reason, "cancelled");
    EXPECT_EQ(bench.prompts.Texts(), (Lines { kFirstQuestion, kSecondQuestion })) << "no failure message";
    EXPECT_EQ(bench.Sent().steps, (Lines { "enter", "enter", "version 10", "leave" }));
    EXPECT_FALSE(bench.sim->InLoader());
    EXPECT_EQ(bench.sim->Firmware(), before) << "nothing erased or written";

    // No new stop token is set, so the second update can pass only if the earlier request no
    // longer counts. The Writer still sends its busy replies.
    bench.clock.onSleep = nullptr;
    EXPECT_TRUE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.sim->Firmware(), Programmed(file));
}

TEST(IspUpdate, ALoaderOfKind2IsErasedAndLeftWithoutBlocks)
{
    for (uint8_t version : std::vector<uint8_t> { 0x27, 0x28, 0xA7, 0xA8 }) {
        SCOPED_TRACE(version);
        IspBench bench({ .loaderVersion = version });
        ASSERT_TRUE(bench.started);
        bench.folder.Write("writer.bin", AsText(Pattern(1000)));

        EXPECT_TRUE(bench.Update("writer.bin"));
        EXPECT_EQ(bench.Log(), kPassed);
        EXPECT_EQ(bench.prompts.Texts(), kQuestions);
        EXPECT_EQ(
            bench.Sent().steps, (Lines { "enter", "enter", "version 10", "erase", "confirm", "confirm", "leave" }));
        EXPECT_EQ(bench.progress.texts,
            (Lines { "Erasing 0 %", "Erasing 20 %", "Erasing 40 %", "Erasing 60 %", "Erasing 80 %", "Erasing 100%" }));
        EXPECT_FALSE(bench.progress.visible);
        // The area is erased and nothing is written to it, yet the update counts as passed.
        EXPECT_EQ(bench.sim->Firmware(), Bytes(kFirmwareArea, 0xFF));
    }
}

TEST(IspUpdate, AnEmptyFirmwareSendsNoBlockAndPasses)
{
    IspBench bench;
    ASSERT_TRUE(bench.started);
    // The file exists but holds no bytes, so opening it succeeds and the loader is erased, then
    // left with no header in between.
    bench.folder.Write("empty.bin", "");

    EXPECT_TRUE(bench.Update("empty.bin"));
    EXPECT_EQ(bench.Log(), kPassed);
    EXPECT_EQ(bench.Sent().steps, (Lines { "enter", "enter", "version 10", "erase", "leave" }));
    EXPECT_EQ(bench.progress.texts, (Lines { "Erasing 75%", "Erasing 100%" }));
}

TEST(IspUpdate, AHexFirmwareIsConvertedWithFillFFBesideTheProgram)
{
    IspBench bench;
    ASSERT_TRUE(bench.started);
    // Four bytes at 0x0010 and two at 0x0300. The image runs from address 0 to the last byte,
    // 0x302 bytes in all, so it takes two blocks, and the gaps hold 0xFF.
    bench.folder.Write("writer.hex", ":0400100001020304E2\n:02030000AABB96\n:00000001FF\n");
    Bytes image(0x302, 0xFF);
    std::copy_n(Bytes { 1, 2, 3, 4 }.begin(), 4, image.begin() + 0x10);
    image[0x300] = 0xAA;
    image[0x301] = 0xBB;

    EXPECT_TRUE(bench.Update("writer.hex"));
    EXPECT_EQ(bench.Log(), kPassed);
    LoaderStream sent = bench.Sent();
    EXPECT_EQ(sent.steps, BlockSteps(0x200));
    EXPECT_EQ(sent.blocks[0x200], SentBlock(image, 0x200));
    EXPECT_EQ(bench.sim->Firmware(), Programmed(image));
    EXPECT_EQ(bench.folder.Read("KVW7310_Temp.bin"), AsText(image)) << "the image stays in the program folder";
}

TEST(IspUpdate, AnUnknownLoaderIsSentAwayAndTheUpdateCancelled)
{
    IspBench bench({ .loaderVersion = 0x99 });
    ASSERT_TRUE(bench.started);
    bench.folder.Write("writer.bin", AsText(Pattern(1000)));

    // The version is judged before the erase, so a loader that is not known gets no erase command.
    EXPECT_FALSE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), kCancelled);
    EXPECT_EQ(bench.prompts.Texts(), Questions({ "Out of ISP Version!" }));
    EXPECT_EQ(bench.Sent().steps, (Lines { "enter", "enter", "version 10", "leave" }));
    EXPECT_FALSE(bench.sim->InLoader());
}

TEST(IspUpdate, EveryCancelBeforeTheSecondAnswerSendsNothing)
{
    struct Case {
        const char* intent;
        std::optional<std::string> name;
        // When empty, no file is written. In bad.hex the checksum is right, so the record is
        // refused for its type, 07. In big.hex the segment 0x1000 moves address 0x0001 to 0x10001,
        // past the last address 0xFFFF.
        std::string contents;
        // Given in the order of the questions. The cases without answers still get past the first
        // question.
        std::vector<bool> answers;
        Lines messages;
    } cases[] = {
        { .intent = "first question cancelled",
            .name = "writer.bin",
            .contents = "firmware",
            .answers = { false },
            .messages = { kFirstQuestion } },
        { .intent = "file dialog cancelled",
            .name = std::nullopt,
            .messages = { kFirstQuestion, "ISP Open File Fail!" } },
        { .intent = "a file that is not there",
            .name = "Gone.bin",
            .messages = { kFirstQuestion, "OPEN gone.bin FILE FAIL!", "ISP Open File Fail!" } },
        { .intent = "neither .bin nor .hex",
            .name = "writer.txt",
            .contents = "firmware",
            .messages = { kFirstQuestion,
                "ISP file writer.txt is neither a binary (.bin) nor an Intel HEX (.hex) file. Also read: Motorola "
                "S-record "
                "(.srec .s19 .s28 .s37 .mot .s), ELF (.elf .axf .out).",
                "ISP Open File Fail!" } },
        { .intent = "a HEX record of unknown type",
            .name = "bad.hex",
            .contents = ":00000007F9\n",
            .messages = { kFirstQuestion, "Unkonw Intel HEX type!", "ISP Open File Fail!" } },
        { .intent = "a PNG named .hex",
            .name = "logo.hex",
            .contents = "\x89PNG\r\n",
            .messages = { kFirstQuestion, "Cannot load logo.hex: the file is a PNG image, not Intel HEX.",
                "ISP Open File Fail!" } },
        { .intent = "a HEX record beyond 64 KB",
            .name = "big.hex",
            .contents = ":020000021000EC\n:0100010000FE\n",
            .messages = { kFirstQuestion, "Load File Size is Exceed!", "ISP Open File Fail!" } },
        { .intent = "second question cancelled",
            .name = "writer.bin",
            .contents = "firmware",
            .answers = { true, false },
            .messages = kQuestions },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        IspBench bench;
        ASSERT_TRUE(bench.started);
        // This also keeps the cancelled dialog, which has no name, from dereferencing an empty
        // optional.
        if (!c.contents.empty())
            bench.folder.Write(*c.name, c.contents);
        bench.prompts.answers = c.answers;

        EXPECT_FALSE(bench.Update(c.name));
        EXPECT_EQ(bench.Log(), kCancelled);
        EXPECT_EQ(bench.prompts.Texts(), c.messages);
        EXPECT_TRUE(bench.Sent().steps.empty());
    }
}

TEST(IspUpdate, ASilentWriterCancelsWithinItsWaits)
{
    IspBench bench({ .faults = { .silent = true } });
    ASSERT_TRUE(bench.started);
    bench.folder.Write("writer.bin", AsText(Pattern(1000)));

    EXPECT_FALSE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), kCancelled);
    EXPECT_EQ(bench.prompts.Texts(), Questions({ "Go to ISP Fail!", "Out of ISP Version!" }));
    // The missing echo does not end the update: the version is still asked for, and the leave goes
    // out although no loader answered.
    EXPECT_EQ(bench.Sent().steps, (Lines { "enter", "version 10", "leave" }));
    EXPECT_LT(bench.clock.NowMs(), 2000u) << "one wait for the echo and two polls for the version";
}

TEST(IspUpdate, AWriterFallingSilentDuringTheBlocksFailsAtItsFirstWait)
{
    IspBench bench;
    ASSERT_TRUE(bench.started);
    bench.folder.Write("writer.bin", AsText(Pattern(1000)));
    uint64_t silentFrom = 0;
    // This text comes after the erase and before the first header, so the Writer falls silent
    // exactly between them. Noting the time here lets the wait for the header's reply be measured
    // alone.
    bench.progress.onText = [&](const std::string& text) {
        if (text == "Erasing 100%") {
            bench.sim->SetFaults({ .silent = true });
            silentFrom = bench.clock.NowMs();
        }
    };

    EXPECT_FALSE(bench.Update("writer.bin"));
    EXPECT_EQ(bench.Log(), kCancelled);
    EXPECT_EQ(bench.prompts.Texts(), Questions({ "ISP Program Fail!" }));
    Lines expected = kPrologue;
    expected.push_back("header 0200");
    EXPECT_EQ(bench.Sent().steps, expected) << "one header, no leave";
    uint64_t waited = bench.clock.NowMs() - silentFrom;
    EXPECT_GE(waited, static_cast<uint64_t>(IspBench::kFirstByteMs));
    EXPECT_LT(waited, static_cast<uint64_t>(2 * IspBench::kFirstByteMs)) << "one wait, not one per attempt";
    EXPECT_FALSE(bench.progress.visible);
}

TEST(IspUpdate, RefusedRepliesEndWithinTheirBudgets)
{
    struct Case {
        const char* intent;
        // From a command's first byte to its reply: 0x22 is echoed, 0x57 lets the version query
        // through, 0xAA accepts the erase, and 0x55 refuses. A command without an entry gets no
        // reply.
        std::map<uint8_t, uint8_t> replies;
        // Headers start with 0x01 and the erase with 0x00. CountWrites leaves out writes of 512
        // bytes, so block data that begin with the same byte are not counted.
        uint8_t counted;
        size_t sends;
        const char* message;
    } cases[] = {
        { .intent = "every block header refused",
            .replies = { { 0x22, 0x22 }, { 0x10, 0x57 }, { 0x00, 0xAA }, { 0x01, 0x55 } },
            .counted = 0x01,
            .sends = kLoaderHeaderAttempts,
            .message = "ISP Program Fail!" },
        { .intent = "the erase refused",
            .replies = { { 0x22, 0x22 }, { 0x10, 0x57 }, { 0x00, 0x55 } },
            .counted = 0x00,
            .sends = 2,
            .message = "ISP Chip Erase Fail!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // Declared before the bench because the bench's port keeps a reference to it.
        ScriptedLine line { .replies = c.replies };
        IspBench bench(line);
        bench.folder.Write("writer.bin", AsText(Pattern(1000)));

        EXPECT_FALSE(bench.Update("writer.bin"));
        EXPECT_EQ(bench.Log(), kCancelled);
        EXPECT_EQ(bench.prompts.Texts(), Questions({ c.message }));
        EXPECT_EQ(line.CountWrites(c.counted), c.sends);
        EXPECT_EQ(line.CountWrites(0x06), 0u) << "no leave after a failure";
    }
}

} // namespace
} // namespace kvw::test
