/*
 * Runs the isp command against a simulated Writer and checks its exit status, its output and the
 * firmware that arrives. The fixture's tests hand over the command's function itself and can look
 * into the simulator; the last test launches the program to show that its help and dispatch know
 * the command. Standard output holds just the log lines, while questions and messages go to the
 * error stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "tests/cli/CliRunFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using test::TempFolder;

using RunResult = test::CliRunResult;

// kvw7310-cli isp in a folder holding the sample catalogue, with a simulated Writer as COM1.
class IspCliTest : public test::CliRunFixture {
protected:
    RunResult Run(const std::vector<std::string>& args) { return RunCommand(cli::RunIsp, args); }
};

TEST_F(IspCliTest, APassedUpdateExitsZeroWithTheLogLines)
{
    std::string firmware(1000, '\x5C');
    folder.Write("writer.bin", firmware);
    RunResult run = Run({ folder.File("writer.bin"), "--port", "1" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_EQ(run.out, "ISP Update...\nISP Update =>PASS\n");
    for (const char* line : { "Connect Success", "[ISP System] Please open file for ISP download",
             "[Warning Message] This Process will change Writer code!" })
        EXPECT_TRUE(Contains(run.err, line)) << line;
    std::vector<uint8_t> area = sim->Firmware();
    // The area is larger than the file, so the comparison stops after the file's 1000 bytes.
    EXPECT_EQ(std::string(area.begin(), area.begin() + 1000), firmware);
}

TEST_F(IspCliTest, ACancelledUpdateExitsOne)
{
    // The file is never written, so opening it fails, and the update reports that as a cancel.
    RunResult run = Run({ folder.File("gone.bin"), "--port", "1" });
    EXPECT_EQ(run.status, cli::kExitFailed);
    EXPECT_EQ(run.out, "ISP Update...\nISP Update =>CANCEL\n");
    EXPECT_TRUE(Contains(run.err, "OPEN gone.bin FILE FAIL!")) << run.err;
}

TEST_F(IspCliTest, BadArgumentsGiveTheUsage)
{
    // In turn: no file, two files, a port that is no number, an unknown option, and an option
    // without its value.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             {}, { "a.bin", "b.bin" }, { "--port", "x", "a.bin" }, { "--bogus", "a.bin" }, { "a.bin", "--folder" } }) {
        RunResult run = Run(args);
        EXPECT_EQ(run.status, cli::kExitUsage);
        EXPECT_TRUE(Contains(run.err, "usage: kvw7310-cli isp FILE")) << run.err;
        EXPECT_EQ(run.out, "") << "nothing ran";
    }
}

TEST(IspCliProgram, TheProgramListsAndDispatchesIsp)
{
    test::ChildProcess help({ test::BinFile("kvw7310-cli"), "--help" });
    EXPECT_TRUE(help.ReadAll().find("kvw7310-cli isp FILE [--folder DIR] [--port PORT]") != std::string::npos);
    EXPECT_EQ(help.Finish(), cli::kExitOk);

    test::ChildProcess bare({ test::BinFile("kvw7310-cli"), "isp" });
    EXPECT_EQ(bare.Finish(), cli::kExitUsage);
}

} // namespace
} // namespace kvw
