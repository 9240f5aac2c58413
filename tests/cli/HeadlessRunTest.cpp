#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "doc/RecordFile.h"
#include "sim/WriterSim.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using test::TempFolder;

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// kvw7310-cli without its windows, in a folder holding the sample catalogue, with a simulated
// Writer linked as COM1.
class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.CopySampleData();
        sim = std::make_unique<sim::WriterSim>(sim::SimConfig{.programFolder = folder.path(), .chipName = "KV16A08"});
        ASSERT_TRUE(sim->Start());
        ASSERT_TRUE(sim->LinkAs(folder.File("ports/COM1")));
    }

    RunResult Run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        cli::CliContext context{folder.path(), out, err};
        args.insert(args.begin(), {"--port", "1"});
        int status = cli::RunHeadless(args, context);
        return {status, out.str(), err.str()};
    }

    static bool Contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    TempFolder folder;
    std::unique_ptr<sim::WriterSim> sim;
};

TEST_F(HeadlessRunTest, FullAutoRunProgramsTheChipAndReadsItBack)
{
    folder.Write("demo.hex", ":0400100001020304E2\n:00000001FF\n");
    RunResult run = Run({"--chip", "KV16A08", "--open", folder.File("demo.hex"), "--auto-set",
                         "erase,blank,program,verify,security", "connect", "auto", "read"});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    EXPECT_TRUE(Contains(run.out, "     Connect Success\nKVW7310 Firmware V3.7\nKVW7310  Firmware Version : 3.7\n"));
    for (const char* line : {"ERASE...\nChip Erase =>PASS\n", "Program =>PASS\n", "Verify =>PASS, Sum: ",
                             "Security (All bits are zero) =>PASS\n", "------------ AUTO RUN END", "Read Flash =>PASS\n"})
        EXPECT_TRUE(Contains(run.out, line)) << line;
    std::vector<uint8_t> memory = sim->Memory();
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x10, memory.begin() + 0x14), (std::vector<uint8_t>{1, 2, 3, 4}));

    ParsedRecord record = ParseRecord(folder.Read("Sys_Record.INI"));
    EXPECT_TRUE(record.formatOk);
    EXPECT_EQ(record.items.deviceName, "KV16A08");
    EXPECT_EQ(record.items.autoFunction, 31);
    EXPECT_EQ(record.items.bufferSize, 0x14u);
}

TEST_F(HeadlessRunTest, FirstWriterCommandConnectsAsStartUpDoes)
{
    RunResult run = Run({"--chip", "KV16A08", "erase"});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(run.out, "ERASE...\nChip Erase =>PASS\n");
    EXPECT_TRUE(Contains(run.err, "Connect Success")) << "the start-up message is a prompt";
}

TEST_F(HeadlessRunTest, RejectedInputsStopBeforeAnyCommand)
{
    folder.Write("bad.hex", ":00000007F9\n");
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {.intent = "a HEX record the reader refuses", .args = {"--open", folder.File("bad.hex"), "program"},
         .message = "Unkonw Intel HEX type!"},
        {.intent = "a file that is not there", .args = {"--open", folder.File("gone.bin"), "program"},
         .message = "OPEN gone.bin FILE FAIL!"},
        {.intent = "a chip the catalogue does not list", .args = {"--chip", "NOPE", "program"},
         .message = "NOPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitRejected);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_EQ(run.out, "") << "no command ran";
    }
    EXPECT_EQ(sim->LastExchange().code, -1) << "nothing reached the Writer";
}

TEST_F(HeadlessRunTest, CommandsThatDidNotRunFailTheScript)
{
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        const char* out;
        const char* err;
    } cases[] = {
        {.intent = "program without a loaded file", .args = {"--chip", "KV16A08", "new", "program"},
         .out = "PROGRAM...\nThe target file isn't opened.\n", .err = "no target file"},
        {.intent = "the chip the operations leave alone", .args = {"--chip", "TQ60731", "verify"}, .out = "",
         .err = "skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, cli::kExitFailed);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
    }
}

TEST_F(HeadlessRunTest, AMissingWriterGivesFailLinesNotAHang)
{
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context{folder.path(), out, err};
    int status = cli::RunHeadless({"--port", "7", "--chip", "KV16A08", "erase", "blank"}, context);
    EXPECT_EQ(status, cli::kExitFailed);
    EXPECT_EQ(out.str(), "ERASE...\nChip Erase =>FAIL\nBLANK CHECK...\nBlank Check =>FAIL\n");
    EXPECT_TRUE(Contains(err.str(), "Connect Fail, No Respond.")) << err.str();
}

TEST_F(HeadlessRunTest, BadArgumentsGiveTheUsage)
{
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"erase", "--at", "100"}, {"--fill", "zero"}, {"frobnicate"}, {"--port", "x", "erase"}, {"save"}}) {
        RunResult run = Run(args);
        EXPECT_EQ(run.status, cli::kExitUsage);
        EXPECT_TRUE(Contains(run.err, "usage")) << run.err;
    }
}

}  // namespace
}  // namespace kvw
