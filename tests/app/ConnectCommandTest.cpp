/*
 * Runs the built command-line program's connect command as a child process against a simulated
 * Writer and compares its whole output and its exit code. Each case gets a fresh folder that holds
 * both the record file and the ports directory, so the port the program looks for is a link the
 * test made or left out. writer-sim has to be up before the program starts and lives until the
 * case ends. A second test covers arguments that are refused with exit code 64.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    std::string out;
    int exitCode;
};

// Takes args by value because the program's path goes in front of them. The output is read to its
// end before Finish gives the exit code, so the child is not left waiting for a reader.
CliRun RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), test::BinFile("kvw7310-cli"));
    test::ChildProcess cli(args);
    std::string out = cli.ReadAll();
    return { out, cli.Finish() };
}

TEST(ConnectCommand, ConnectsToTheSimulatedWriterAndPrintsWhatItWouldShow)
{
    struct Case {
        const char* simLink; // where writer-sim links its terminal; null: no Writer at all
        const char* version; // the Writer's reply to the version request
        int32_t recordedPort; // comPort in the record file
        std::vector<std::string> cliArgs;
        std::string out;
        int exitCode;
        const char* intent;
    };
    // The exit codes tell three ends apart: 0 for an accepted version, even an inconsistent one, 1
    // for a Writer that answered but was refused, and 3 for a port that was not opened. The text
    // is the same for 1 and 3.
    const Case cases[] = {
        { .simLink = "ports/COM1",
            .version = "0xE7",
            .recordedPort = 1,
            .cliArgs = { "--port", "1" },
            .out = "     Connect Success\nKVW7310 Firmware V3.7\nKVW7310  Firmware Version : 3.7\n",
            .exitCode = 0,
            .intent = "the expected firmware" },
        { .simLink = "ports/COM4",
            .version = "0xD5",
            .recordedPort = 4,
            .cliArgs = {},
            .out = "     Inconsistent Version\nKVW7310 Firmware V2.5\nKVW7310  Firmware Version : 2.5\n",
            .exitCode = 0,
            .intent = "the record's port" },
        { .simLink = "ports/COM4",
            .version = "0xE7",
            .recordedPort = 260,
            .cliArgs = {},
            .out = "Connect Fail, No Respond.\nWriter Firmware Version unknow\n",
            .exitCode = 3,
            .intent = "the record's comPort 260 names no port: COM4, its low byte, is not opened" },
        { .simLink = "ports/COM1",
            .version = "0xC5",
            .recordedPort = 1,
            .cliArgs = { "--port", "1" },
            .out = "Connect Fail, No Respond.\nWriter Firmware Version unknow\n",
            .exitCode = 1,
            .intent = "the Connect command refuses what start-up would take" },
        { .simLink = nullptr,
            .version = nullptr,
            .recordedPort = 1,
            .cliArgs = { "--port", "2" },
            .out = "Connect Fail, No Respond.\nWriter Firmware Version unknow\n",
            .exitCode = 3,
            .intent = "a pinned adapter that is unplugged: the port could not be opened" },
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        folder.Write(kRecordFileName, FormatRecord(RecordItems { .comPort = c.recordedPort }));
        fs::create_directories(folder.File("ports"));
        // COM2 is a link whose target does not exist, so opening it fails. The ports directory has
        // to be there first, or create_symlink throws.
        fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM2"));
        std::optional<test::ChildProcess> writer;
        if (c.simLink) {
            writer.emplace(std::vector<std::string> {
                test::BinFile("writer-sim"), "--link", folder.File(c.simLink), "--firmware-version", c.version });
            ASSERT_FALSE(writer->ReadLine().empty()) << "writer-sim did not start: " << c.intent;
        }
        std::vector<std::string> cliArgs = { "connect", "--folder", folder.path() };
        // Cases without arguments leave the choice of port to the record: recordedPort 4 leads to
        // ports/COM4.
        cliArgs.insert(cliArgs.end(), c.cliArgs.begin(), c.cliArgs.end());
        CliRun run = RunCli(cliArgs);
        EXPECT_EQ(run.out, c.out) << c.intent;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.intent;
    }
}

TEST(ConnectCommand, RefusesArgumentsItDoesNotKnow)
{
    // In turn: a port that is no number, an option without its value, and an unknown option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> {
             { "connect", "--port", "one" }, { "connect", "--port" }, { "connect", "--speed", "9600" } })
        EXPECT_EQ(RunCli(args).exitCode, 64) << args.back();
}

} // namespace
} // namespace kvw
