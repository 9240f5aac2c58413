// Ctrl+C on the real program: a SIGINT to kvw7310-cli while it programs a paced Writer.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliCommand.h"
#include "document/SysDoc.h"
#include "production/SqliteConnection.h"
#include "tests/cli/SchemaCheck.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

TEST(Interrupt, CtrlCEndsTheCommandWithItsFailLineWritesTheRecordAndExits130)
{
    test::TempFolder folder;
    folder.CopySampleData();
    folder.Write("target.bin", std::string(192 * 1024, '\x5A'));
    test::ChildProcess writer({ test::BinFile("writer-sim"), "--folder", folder.path(), "--chip", "KV192D1", "--link",
        folder.File("ports/COM1"), "--paced" });
    ASSERT_FALSE(writer.ReadLine().empty()) << "writer-sim did not start";

    // At the Writer's pace the 192 KB take about 17 s.
    test::ChildProcess cli({ test::BinFile("kvw7310-cli"), "--folder", folder.path(), "--port", "1", "--chip",
        "KV192D1", "--open", folder.File("target.bin"), "program", "verify" });
    ASSERT_EQ(cli.ReadLine(), "PROGRAM...");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto interrupted = std::chrono::steady_clock::now();
    int status = cli.Finish(SIGINT);
    // Far short of the program's 17 s, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(5));
    EXPECT_EQ(status, cli::kExitInterrupted);
    EXPECT_EQ(cli.ReadAll(), "Program =>FAIL\n") << "the verify after it does not run";
    EXPECT_NE(folder.Read(kRecordFileName).find("KV192D1"), std::string::npos) << "the record is written";
}

// A folder with the sample chips and a 192 KB target file.
struct TargetFolder {
    TargetFolder()
    {
        folder.CopySampleData();
        folder.Write("target.bin", std::string(192 * 1024, '\x5A'));
    }

    test::TempFolder folder;
};

// The ports/COM1 link to a paced Writer of chip, in a folder of its own.
struct PacedLine : TargetFolder {
    explicit PacedLine(const std::string& chip)
        : writer({ test::BinFile("writer-sim"), "--folder", folder.path(), "--chip", chip, "--link",
            folder.File("ports/COM1"), "--paced" })
    {
    }

    // kvw7310-cli with args after the folder, its stderr to err.txt, in shell form.
    std::vector<std::string> Cli(const std::string& shell, const std::vector<std::string>& args) const
    {
        std::vector<std::string> command { "/bin/bash", "-c", shell, "err", folder.File("err.txt"),
            test::BinFile("kvw7310-cli"), "--folder", folder.path() };
        command.insert(command.end(), args.begin(), args.end());
        return command;
    }

    // Each row's operations and result: "program:CANCEL CANCEL".
    std::vector<std::string> RowsOperations() const
    {
        production::SqliteConnection station(folder.File("Production.db"));
        auto rows = station.Query("SELECT operations, result FROM production_rows ORDER BY time_utc, seq");
        std::vector<std::string> operations;
        for (const auto& row : rows.ok() ? rows.value() : production::SqlTable {})
            operations.push_back(row[0].value_or("") + " " + row[1].value_or(""));
        return operations;
    }

    test::ChildProcess writer;
};

// SIGTERM and SIGHUP end a run as Ctrl+C does, then the program ends as a shell reports the
// signal; the port is left as it was found, so the next run opens it at once.
TEST(Interrupt, TerminationSignalsEndTheRunAsCtrlCDoesAndLeaveThePortFree)
{
    for (int signal : { SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signal);
        PacedLine line("KV192D1");
        ASSERT_FALSE(line.writer.ReadLine().empty()) << "writer-sim did not start";
        const std::string exec = "exec \"${@:2}\" 2> \"$1\"";
        test::ChildProcess cli(line.Cli(exec,
            { "--port", "1", "--chip", "KV192D1", "--open", line.folder.File("target.bin"), "program", "verify" }));
        ASSERT_EQ(cli.ReadLine(), "PROGRAM...");
        EXPECT_EQ(cli.Finish(signal), 128 + signal);
        EXPECT_EQ(cli.ReadAll(), "Program =>FAIL\n");
        EXPECT_NE(line.folder.Read("err.txt").find(
                      "reason: stopped by " + std::string(signal == SIGTERM ? "SIGTERM" : "SIGHUP")),
            std::string::npos)
            << line.folder.Read("err.txt");
        EXPECT_NE(line.folder.Read(kRecordFileName).find("KV192D1"), std::string::npos) << "the record is written";
        EXPECT_EQ(line.RowsOperations(), std::vector<std::string> { "program:CANCEL CANCEL" })
            << "a stopped run is a cancel, not a failure";

        test::ChildProcess again(line.Cli(exec, { "--port", "1", "--chip", "KV192D1", "connect" }));
        EXPECT_EQ(again.Finish(), cli::kExitOk) << line.folder.Read("err.txt");
    }
}

// With --json the stopped command's result is a CANCEL with its kind, and the summary still ends
// the output.
TEST(Interrupt, CtrlCWithJsonEndsWithTheCancelledResultAndTheSummary)
{
    PacedLine line("KV192D1");
    ASSERT_FALSE(line.writer.ReadLine().empty()) << "writer-sim did not start";
    test::ChildProcess cli(line.Cli("exec \"${@:2}\" 2> \"$1\"",
        { "--json", "--port", "1", "--chip", "KV192D1", "--open", line.folder.File("target.bin"), "program",
            "verify" }));
    ASSERT_EQ(cli.ReadLine(), R"({"event":"line","port":"COM1","text":"PROGRAM..."})");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(cli.Finish(SIGINT), cli::kExitInterrupted);

    test::SchemaCheck schema(KVW_EVENTS_SCHEMA);
    std::vector<nlohmann::json> events = test::JsonLines(cli.ReadAll());
    ASSERT_EQ(events.size(), 3u) << "the FAIL line, the result and the summary; the verify after it does not run";
    for (const nlohmann::json& event : events)
        EXPECT_EQ(schema.Problem(event), "") << event.dump();
    EXPECT_EQ(events[0].at("text"), "Program =>FAIL");
    EXPECT_EQ(events[1].at("command"), "program");
    EXPECT_EQ(events[1].at("result"), "CANCEL");
    EXPECT_EQ(events[1].at("reason").at("kind"), "cancelled");
    EXPECT_EQ(
        events[2].at("ports").at("COM1"), (nlohmann::json { { "passed", 0 }, { "failed", 0 }, { "cancelled", 1 } }));
    EXPECT_EQ(line.RowsOperations(), std::vector<std::string> { "program:CANCEL CANCEL" });
}

// kvw7310-cli ... | head -1: the first write after head has gone stops the run as SIGPIPE would.
TEST(Interrupt, AClosedOutputStopsTheRunWithItsRowRecorded)
{
    PacedLine line("KV16A08");
    ASSERT_FALSE(line.writer.ReadLine().empty()) << "writer-sim did not start";
    // The commands four times over: a busy machine may let head go only a few commands late, but
    // never the whole run.
    std::vector<std::string> args = { "--port", "1", "--chip", "KV16A08", "--open", line.folder.File("target.bin") };
    for (int round = 0; round < 4; ++round)
        args.insert(args.end(), { "erase", "blank", "program", "verify" });
    test::ChildProcess cli(line.Cli("\"${@:2}\" 2> \"$1\" | head -1; echo \"status ${PIPESTATUS[0]}\"", args));
    EXPECT_EQ(cli.ReadLine(), "ERASE...");
    EXPECT_EQ(cli.ReadLine(), "status 141") << line.folder.Read("err.txt");
    EXPECT_EQ(cli.Finish(), 0);
    std::vector<std::string> rows = line.RowsOperations();
    ASSERT_FALSE(rows.empty()) << "the erase under way when the output closed is recorded";
    EXPECT_EQ(rows[0], "erase:PASS PASS");
    EXPECT_LT(rows.size(), 16u) << "the run stopped";
}

// kvw7310-cli ... >&-: started without a standard output, the program writes no log line into a
// file it opens later (the buffer's would take the descriptor) and stops as with a closed pipe.
TEST(Interrupt, WithoutAStandardOutputTheRunStopsAndNoFileTakesTheLog)
{
    PacedLine line("KV16A08");
    ASSERT_FALSE(line.writer.ReadLine().empty()) << "writer-sim did not start";
    // The output is found closed by the thread that writes it: on a busy machine a few commands
    // late, but never the whole run.
    std::vector<std::string> args = { "--port", "1", "--chip", "KV16A08", "--open", line.folder.File("target.bin") };
    for (int round = 0; round < 4; ++round)
        args.insert(args.end(), { "erase", "blank", "program", "verify" });
    test::ChildProcess cli(line.Cli("\"${@:2}\" 2> \"$1\" >&-; echo \"status $?\"", args));
    EXPECT_EQ(cli.ReadLine(), "status 141") << line.folder.Read("err.txt");
    EXPECT_EQ(cli.Finish(), 0);
    EXPECT_EQ(line.folder.Read(kBufferFileName).find("ERASE"), std::string::npos) << "the log went into the buffer";
    std::vector<std::string> rows = line.RowsOperations();
    ASSERT_FALSE(rows.empty()) << "the erase under way when the output was found closed is recorded";
    EXPECT_TRUE(rows[0].starts_with("erase:")) << rows[0];
    EXPECT_LT(rows.size(), 16u) << "the run stopped";
}

} // namespace
} // namespace kvw
