// The writer-sim executable, run as the demo and the command-line tests run it.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>

#include "link/WriterCodes.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/ChildProcess.h"

namespace kvw::test {
namespace {

// The program's path goes in front because ChildProcess runs the first element and passes the
// whole list as argv.
std::vector<std::string> WriterSimCommand(std::vector<std::string> args)
{
    args.insert(args.begin(), BinFile("writer-sim"));
    return args;
}

TEST(ProcessTest, LinkedSimulatorAnswersTheVersionRequestUntilStopped)
{
    TempFolder folder;
    WriteTinyChip(folder);
    const std::string link = folder.File("ports/COM1");
    ChildProcess process(WriterSimCommand({ "--folder", folder.path(), "--chip", kTinyChip, "--link", link }));

    // Waiting for this line also waits for the simulator to be up; the link is read only
    // afterwards.
    std::string slavePath = process.ReadLine();
    EXPECT_EQ(slavePath.rfind("/dev/pts/", 0), 0u) << slavePath;
    EXPECT_EQ(std::filesystem::read_symlink(link), slavePath);
    {
        // The inner scope closes the port before the simulator is told to stop.
        PcPort pc(link);
        ASSERT_TRUE(pc.isOpen());
        pc.Send({ kOpVersion });
        EXPECT_EQ(pc.Receive(1), Bytes { 0xE7 });
    }
    // Finish gives 0 only if the simulator caught the signal and exited by itself; death by the
    // signal would give -1.
    EXPECT_EQ(process.Finish(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the simulator";
}

TEST(ProcessTest, OptionsSetTheVersionAndFaults)
{
    TempFolder folder;
    WriteTinyChip(folder);
    ChildProcess process(
        WriterSimCommand({ "--folder", folder.path(), "--firmware-version", "0xd5", "--corrupt-byte", "1" }));
    PcPort pc(process.ReadLine());
    ASSERT_TRUE(pc.isOpen());
    pc.Send({ kOpVersion, kOpVersion });
    // Corrupted positions count the replies from 0, so position 1 is the second one: 0xD5 with all
    // its bits inverted is 0x2A.
    EXPECT_EQ(pc.Receive(2), (Bytes { 0xD5, 0x2A }));
    EXPECT_EQ(process.Finish(SIGINT), 0);
}

// Each --pause-at adds a pause: here before the first reply and before the second.
TEST(ProcessTest, EveryPauseAtHoldsBackTheByteItNames)
{
    constexpr auto kPause = std::chrono::milliseconds(300);
    TempFolder folder;
    WriteTinyChip(folder);
    // The positions are 1 and 3 because requests count as well as replies. One is written in
    // decimal and one in hexadecimal, so both notations are covered.
    ChildProcess process(
        WriterSimCommand({ "--folder", folder.path(), "--pause-at", "1:300", "--pause-at", "0x3:300" }));
    PcPort pc(process.ReadLine());
    ASSERT_TRUE(pc.isOpen());
    for (int request = 0; request < 2; ++request) {
        // The clock starts before the request is sent, so the whole pause falls inside the
        // measured time. Only a lower bound is checked, which a slow machine cannot break.
        auto start = std::chrono::steady_clock::now();
        pc.Send({ kOpVersion });
        EXPECT_EQ(pc.Receive(1), Bytes { 0xE7 });
        EXPECT_GE(std::chrono::steady_clock::now() - start, kPause);
    }
    EXPECT_EQ(process.Finish(SIGINT), 0);
}

TEST(ProcessTest, BadArgumentIsAUsageError)
{
    // The pause cases are a missing length, a length of zero, a negative position and a length
    // that is no number.
    const std::pair<const char*, const char*> bad[]
        = { { "--loader-kind", "x" }, { "--wrong-echo", "x" }, { "--bogus", "x" }, { "--pause-at", "5" },
              { "--pause-at", "5:0" }, { "--pause-at", "-1:10" }, { "--pause-at", "5:x" } };
    for (auto [option, value] : bad) {
        SCOPED_TRACE(std::string(option) + " " + value);
        ChildProcess process(WriterSimCommand({ option, value }));
        // No signal is sent, so the simulator has to end on its own for Finish to return.
        EXPECT_EQ(process.Finish(0), 64);
    }
}

} // namespace
} // namespace kvw::test
