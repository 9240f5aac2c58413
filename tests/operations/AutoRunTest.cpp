/*
 * Runs the auto sequence against a simulated Writer and compares the log, the pass and fail
 * counters and the returned outcome. A test starts the bench, loads a file where program needs
 * one, stores the wanted steps in autoFunction and then calls OnAutoRunFunctions. The steps are
 * bits: 1 erase, 2 blank check, 4 program, 8 verify, 16 security. The last test covers the choice
 * of steps alone, without a Writer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <string>
#include <vector>

#include "files/BufferCommands.h"
#include "ops/AutoRun.h"
#include "tests/operations/WriterBench.h"

namespace kvw {
namespace {

using test::WriterBench;

// The time is compared as well, so both frame lines match only while the bench stamps its log
// 12:34:56.
const std::string kStart = "---------- AUTO RUN START ----------- 12:34:56";
const std::string kEnd = "------------ AUTO RUN END ------------- 12:34:56";

// Puts the frame around the expected step lines. An empty list gives just the two frame lines, as
// an empty set logs.
std::vector<std::string> Framed(std::vector<std::string> lines)
{
    lines.insert(lines.begin(), kStart);
    lines.push_back(kEnd);
    return lines;
}

// A failed step and a refused one differ: a failed erase ends the run, while program without a
// file logs its refusal and lets verify go on.
TEST(AutoRun, SequencesStopAtTheFirstFailureAndCountTheRun)
{
    struct Case {
        const char* intent;
        // Only the low five bits choose steps: 2 | 64 | 128 is 194, which leaves 2, the blank
        // check.
        int32_t set;
        bool loadFile;
        sim::Faults faults;
        std::vector<std::string> lines;
        bool passed;
    } cases[] = {
        { .intent = "empty set: only the frame, counted as a pass",
            .set = 0,
            .loadFile = false,
            .faults = {},
            .lines = {},
            .passed = true },
        { .intent = "erase fails: program and verify never start",
            .set = 1 | 4 | 8,
            .loadFile = true,
            .faults = { .wrongStatus = 0x00 },
            .lines = { "ERASE...", "Chip Erase =>FAIL" },
            .passed = false },
        { .intent = "no file: program is refused, verify still runs and decides",
            .set = 4 | 8,
            .loadFile = false,
            .faults = {},
            .lines = { "PROGRAM...", "The target file isn't opened.", "VERIFY...", "Verify =>FAIL, Sum: 3fc000 H" },
            .passed = false },
        { .intent = "bits above 16 are ignored",
            .set = 2 | 64 | 128,
            .loadFile = false,
            .faults = {},
            .lines = { "BLANK CHECK...", "Blank Check =>PASS" },
            .passed = true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        // A new bench for each case starts both counters from zero, so exactly one of them must
        // read 1 after the run.
        WriterBench bench("KV16A08", c.faults);
        ASSERT_TRUE(bench.started);
        if (c.loadFile) {
            bench.folder.Write("a.bin", std::string(1024, '\x42'));
            ASSERT_EQ(OpenIntoBuffer(*bench.doc, { bench.folder.File("a.bin") }, bench.prompts), OpenResult::Loaded);
        }
        bench.doc->settings.Edit([&](SettingValues& values) { values.autoFunction = c.set; });
        // Drops the pauses made while starting and loading, so that only those of the run are
        // counted.
        bench.clock.sleeps.clear();

        EXPECT_EQ(bench.app->OnAutoRunFunctions().passed(), c.passed);
        EXPECT_EQ(bench.Log(), Framed(c.lines));
        EXPECT_EQ(bench.doc->settings->passCount, c.passed ? 1 : 0);
        EXPECT_EQ(bench.doc->settings->failCount, c.passed ? 0 : 1);
        // Five waits are expected in every case, even for the empty set and after a failed erase:
        // the pause comes with the step's turn, not with its work.
        EXPECT_EQ(std::count(bench.clock.sleeps.begin(), bench.clock.sleeps.end(), 500u), 5)
            << "a wait before each of the five steps";
    }
}

TEST(AutoRun, FullSetRunsEveryOperationInOrder)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    bench.folder.Write("a.bin", std::string(2048, '\x42'));
    ASSERT_EQ(OpenIntoBuffer(*bench.doc, { bench.folder.File("a.bin"), "0x0000", BufferFill::AllFull }, bench.prompts),
        OpenResult::Loaded);
    // 31 is 1 + 2 + 4 + 8 + 16, all five steps.
    ApplyAutoSelection(*bench.doc, true, 31);

    EXPECT_TRUE(bench.app->OnAutoRunFunctions().passed());
    char verify[64];
    // The log shows the low 24 bits of the sum without leading zeros: 0x1020000 would appear as
    // 20000.
    std::snprintf(verify, sizeof verify, "Verify =>PASS, Sum: %x H", bench.doc->settings->bufferSum & 0xFFFFFF);
    EXPECT_EQ(bench.Log(),
        Framed({ "ERASE...", "Chip Erase =>PASS", "BLANK CHECK...", "Blank Check =>PASS", "PROGRAM...",
            "Program =>PASS", "VERIFY...", verify, "SECURITY...", "Security (All bits are zero) =>PASS" }));
    // The second run needs a locked chip to start from, or it would prove nothing about erase
    // lifting the lock.
    EXPECT_TRUE(bench.sim->Locked());

    EXPECT_TRUE(bench.app->OnAutoRunFunctions().passed()) << "erase unlocks the chip again";
    EXPECT_EQ(bench.doc->settings->passCount, 2);
}

TEST(AutoRun, SkippedChipRunsOnlyTheUnguardedSteps)
{
    WriterBench bench("TQ60731");
    ASSERT_TRUE(bench.started);
    // All five steps are asked for, yet program and verify leave no line for this chip, and the
    // run still passes.
    bench.doc->settings.Edit([&](SettingValues& values) { values.autoFunction = 31; });
    EXPECT_TRUE(bench.app->OnAutoRunFunctions().passed());
    EXPECT_EQ(bench.Log(),
        Framed({ "ERASE...", "Chip Erase =>PASS", "BLANK CHECK...", "Blank Check =>PASS", "SECURITY...",
            "Security (All bits are zero) =>PASS" }));
}

// A stop during program ends the run as a cancel: its reason is program's, and it counts
// neither as a pass nor as a failure.
TEST(AutoRun, ACancelEndsTheRunAsACancelThatIsNotCounted)
{
    WriterBench bench("KV16A08");
    ASSERT_TRUE(bench.started);
    bench.folder.Write("a.bin", std::string(4096, '\x42'));
    ASSERT_EQ(OpenIntoBuffer(*bench.doc, { bench.folder.File("a.bin") }, bench.prompts), OpenResult::Loaded);
    ApplyAutoSelection(*bench.doc, true, 1 | 4 | 8);
    std::stop_source stop;
    bench.engine->SetStopToken(stop.get_token());
    // Steps are reported while an operation is at work. Looking at the last log line lets erase
    // finish and puts the stop inside program; without that check erase would be cancelled
    // instead.
    bench.progress.onStep = [&](int) {
        if (bench.doc->log.Lines().back().text == "PROGRAM...")
            stop.request_stop();
    };

    Outcome run = bench.app->OnAutoRunFunctions();
    EXPECT_EQ(run.verdict, Verdict::Cancel);
    // The line still says FAIL, so the verdict and the reason are what tell a cancel from a
    // failure.
    EXPECT_EQ(run.line, "Program =>FAIL");
    EXPECT_EQ(Reason(run), "cancelled");
    EXPECT_EQ(bench.Log(), Framed({ "ERASE...", "Chip Erase =>PASS", "PROGRAM...", "Program =>FAIL" }));
    EXPECT_EQ(bench.doc->settings->passCount, 0);
    EXPECT_EQ(bench.doc->settings->failCount, 0);
}

// OK stores the low five bits of the choice: 0x41 | 8 is 0x49, which leaves 9, erase and verify.
// Cancel ignores the choice and keeps the stored set whole, bit 0x40 included. The text follows
// the resulting set either way, so 0x42 reads as Blank Check alone.
TEST(AutoSelection, OkStoresTheFiveBitsAndCancelKeepsTheSet)
{
    struct Case {
        const char* intent;
        int32_t stored;
        bool confirmed;
        int32_t chosen;
        int32_t autoFunction;
        const char* content;
    } cases[] = {
        { .intent = "all five",
            .stored = 0,
            .confirmed = true,
            .chosen = 31,
            .autoFunction = 31,
            .content = "Erase\nBlank Check\nProgram + Boot\nVerify Sum\nSecurity\n" },
        { .intent = "OK clears bits above 16",
            .stored = 0x41,
            .confirmed = true,
            .chosen = 0x41 | 8,
            .autoFunction = 9,
            .content = "Erase\nVerify Sum\n" },
        { .intent = "Cancel keeps other bits",
            .stored = 0x42,
            .confirmed = false,
            .chosen = 31,
            .autoFunction = 0x42,
            .content = "Blank Check\n" },
        { .intent = "Cancel with no bit set empties the text",
            .stored = 0,
            .confirmed = false,
            .chosen = 31,
            .autoFunction = 0,
            .content = "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        test::TempFolder folder;
        test::RecordingPrompts prompts;
        SysDoc doc(folder.path(), prompts);
        doc.settings.Edit([&](SettingValues& values) { values.autoFunction = c.stored; });
        ApplyAutoSelection(doc, c.confirmed, c.chosen);
        EXPECT_EQ(doc.settings->autoFunction, c.autoFunction);
        EXPECT_EQ(doc.settings->autoContent, c.content);
        // Choosing steps neither marks the document as modified nor logs anything, on OK as on
        // Cancel.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(doc.log.Lines().empty());
    }
}

} // namespace
} // namespace kvw
