/*
 * Runs an executable with its standard output on a pipe and collects its exit status. The
 * constructor starts it, the read methods drain the pipe, and Finish or else the destructor reaps
 * it. A pid of -1 means there is no process to signal or wait for.
 */
#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

extern char** environ;

namespace kvw::test {

std::string BinFile(const std::string& name)
{
    const char* bin = std::getenv("KVW_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

ChildProcess::ChildProcess(std::vector<std::string> args)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent keeps only the read end; had it kept the write end open, ReadAll would never see
    // the end of the output.
    out_ = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        ::close(out_);
}

std::string ChildProcess::ReadLine()
{
    std::string line;
    char c = 0;
    pollfd fd { out_, POLLIN, 0 };
    // Reading one byte at a time leaves everything after the line feed in the pipe for the next
    // call.
    while (::poll(&fd, 1, 5000) > 0 && ::read(out_, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

std::string ChildProcess::ReadAll()
{
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

int ChildProcess::Finish(int signal)
{
    if (pid_ <= 0)
        return -1;
    if (signal != 0)
        ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Forgetting the reaped pid keeps the destructor from signalling a process that may since have
    // been given the same number.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kvw::test
