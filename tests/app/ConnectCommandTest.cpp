#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "doc/RecordFile.h"
#include "doc/SysDoc.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace kvw {
namespace {

namespace fs = std::filesystem;

std::string BinFile(const std::string& name)
{
    const char* bin = std::getenv("KVW_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

// A program started with its standard output on a pipe; stopped and reaped when it goes.
class Child {
public:
    explicit Child(std::vector<std::string> args)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out_ = pipeFds[0];
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            Wait();
        }
        if (out_ >= 0)
            ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads up to and including the first line feed, or to the end of the output.
    std::string ReadLine() { return ReadUntil(true); }
    std::string ReadAll() { return ReadUntil(false); }

    int Wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string ReadUntil(bool oneLine)
    {
        std::string text;
        char c = 0;
        while (::read(out_, &c, 1) == 1) {
            text += c;
            if (oneLine && c == '\n')
                break;
        }
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
};

struct CliRun {
    std::string out;
    int exitCode;
};

CliRun RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), BinFile("kvw7310-cli"));
    Child cli(args);
    std::string out = cli.ReadAll();
    return {out, cli.Wait()};
}

TEST(ConnectCommand, ConnectsToTheSimulatedWriterAndPrintsWhatItWouldShow)
{
    struct Case {
        const char* simLink;   // where writer-sim links its terminal; null: no Writer at all
        const char* version;   // the Writer's reply to the version request
        int32_t recordedPort;  // comPort in the record file
        std::vector<std::string> cliArgs;
        std::string out;
        int exitCode;
        const char* intent;
    };
    const Case cases[] = {
        {.simLink = "ports/COM1",
         .version = "0xE7",
         .recordedPort = 1,
         .cliArgs = {"--port", "1"},
         .out = "     Connect Success\nKVW7310 Firmware V3.7\nKVW7310  Firmware Version : 3.7\n",
         .exitCode = 0,
         .intent = "the expected firmware"},
        {.simLink = "ports/COM4",
         .version = "0xD5",
         .recordedPort = 260,
         .cliArgs = {},
         .out = "     Inconsistent Version\nKVW7310 Firmware V2.5\nKVW7310  Firmware Version : 2.5\n",
         .exitCode = 0,
         .intent = "the record's comPort 260 is COM4"},
        {.simLink = "ports/COM1",
         .version = "0xC5",
         .recordedPort = 1,
         .cliArgs = {"--port", "1"},
         .out = "Connect Fail, No Respond.\nWriter Firmware Version unknow\n",
         .exitCode = 1,
         .intent = "the Connect command refuses what start-up would take"},
        {.simLink = nullptr,
         .version = nullptr,
         .recordedPort = 1,
         .cliArgs = {"--port", "2"},
         .out = "Connect Fail, No Respond.\nWriter Firmware Version unknow\n",
         .exitCode = 1,
         .intent = "a pinned adapter that is unplugged"},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        folder.Write(kRecordFileName, FormatRecord(RecordItems{.comPort = c.recordedPort}));
        fs::create_directories(folder.File("ports"));
        fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM2"));
        std::optional<Child> writer;
        if (c.simLink) {
            writer.emplace(std::vector<std::string>{BinFile("writer-sim"), "--link", folder.File(c.simLink),
                                                    "--version", c.version});
            ASSERT_FALSE(writer->ReadLine().empty()) << "writer-sim did not start: " << c.intent;
        }
        std::vector<std::string> cliArgs = {"connect", "--folder", folder.path()};
        cliArgs.insert(cliArgs.end(), c.cliArgs.begin(), c.cliArgs.end());
        CliRun run = RunCli(cliArgs);
        EXPECT_EQ(run.out, c.out) << c.intent;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.intent;
    }
}

TEST(ConnectCommand, RefusesArgumentsItDoesNotKnow)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"connect", "--port", "one"}, {"connect", "--port"}, {"connect", "--speed", "9600"}})
        EXPECT_EQ(RunCli(args).exitCode, 64) << args.back();
}

}  // namespace
}  // namespace kvw
