// The writer-sim executable, run as the demo and the command-line tests run it.

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "link/WriterCodes.h"
#include "tests/sim/SimFixture.h"

extern char** environ;

namespace kvw::test {
namespace {

std::string WriterSimPath()
{
    const char* binDir = std::getenv("KVW_BIN_DIR");
    return binDir ? std::string(binDir) + "/writer-sim" : "writer-sim";
}

// writer-sim as a child process, its standard output on a pipe.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), WriterSimPath());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }

    ~SimProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // The first line the process prints, without its line feed.
    std::string FirstLine()
    {
        std::string line;
        char c = 0;
        pollfd fd { out_, POLLIN, 0 };
        while (::poll(&fd, 1, 5000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // The exit status after a signal, or after it ends by itself when signal is 0.
    int Finish(int signal)
    {
        if (signal != 0)
            ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST(ProcessTest, LinkedSimulatorAnswersTheVersionRequestUntilStopped)
{
    TempFolder folder;
    WriteTinyChip(folder);
    const std::string link = folder.File("ports/COM1");
    SimProcess process({ "--folder", folder.path(), "--chip", kTinyChip, "--link", link });

    std::string slavePath = process.FirstLine();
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
    SimProcess process({ "--folder", folder.path(), "--version", "0xd5", "--corrupt-byte", "1" });
    PcPort pc(process.FirstLine());
    ASSERT_TRUE(pc.isOpen());
    pc.Send({ kOpVersion, kOpVersion });
    EXPECT_EQ(pc.Receive(2), (Bytes { 0xD5, 0x2A }));
    EXPECT_EQ(process.Finish(SIGINT), 0);
}

TEST(ProcessTest, BadArgumentIsAUsageError)
{
    for (const char* bad : { "--loader-kind", "--wrong-echo", "--bogus" }) {
        SCOPED_TRACE(bad);
        SimProcess process({ bad, "x" });
        EXPECT_EQ(process.Finish(0), 64);
    }
}

} // namespace
} // namespace kvw::test
