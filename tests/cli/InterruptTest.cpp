// Ctrl+C on the real program: a SIGINT to kvw7310-cli while it programs a paced Writer.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliCommand.h"
#include "doc/SysDoc.h"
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

} // namespace
} // namespace kvw
