// The writer-sim executable, run as the demo and the command-line tests run it.

#include <csignal>
#include <filesystem>

#include "link/WriterCodes.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/ChildProcess.h"

namespace kvw::test {
namespace {

std::vector<std::string> WriterSim(std::vector<std::string> args)
{
    args.insert(args.begin(), BinFile("writer-sim"));
    return args;
}

TEST(ProcessTest, LinkedSimulatorAnswersTheVersionRequestUntilStopped)
{
    TempFolder folder;
    WriteTinyChip(folder);
    const std::string link = folder.File("ports/COM1");
    ChildProcess process(WriterSim({ "--folder", folder.path(), "--chip", kTinyChip, "--link", link }));

    std::string slavePath = process.ReadLine();
    EXPECT_EQ(slavePath.rfind("/dev/pts/", 0), 0u) << slavePath;
    EXPECT_EQ(std::filesystem::read_symlink(link), slavePath);
    {
        PcPort pc(link);
        ASSERT_TRUE(pc.isOpen());
        pc.Send({ kOpVersion });
        EXPECT_EQ(pc.Receive(1), Bytes { 0xE7 });
    }
    EXPECT_EQ(process.Finish(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the simulator";
}

TEST(ProcessTest, OptionsSetTheVersionAndFaults)
{
    TempFolder folder;
    WriteTinyChip(folder);
    ChildProcess process(WriterSim({ "--folder", folder.path(), "--firmware-version", "0xd5", "--corrupt-byte", "1" }));
    PcPort pc(process.ReadLine());
    ASSERT_TRUE(pc.isOpen());
    pc.Send({ kOpVersion, kOpVersion });
    EXPECT_EQ(pc.Receive(2), (Bytes { 0xD5, 0x2A }));
    EXPECT_EQ(process.Finish(SIGINT), 0);
}

TEST(ProcessTest, BadArgumentIsAUsageError)
{
    for (const char* bad : { "--loader-kind", "--wrong-echo", "--bogus" }) {
        SCOPED_TRACE(bad);
        ChildProcess process(WriterSim({ bad, "x" }));
        EXPECT_EQ(process.Finish(0), 64);
    }
}

} // namespace
} // namespace kvw::test
