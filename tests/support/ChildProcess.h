#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kvw::test {

// The path of one of the project's executables (KVW_BIN_DIR, set by ctest).
std::string BinFile(const std::string& name);

// A program started with its standard output on a pipe; stopped and reaped when it goes.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of output without its line feed; waits at most five seconds for it.
    std::string ReadLine();

    // The rest of the output, up to its end.
    std::string ReadAll();

    // Sends signal (none when 0), waits for the end and gives the exit status (-1 when it was
    // killed by a signal).
    int Finish(int signal = 0);

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

} // namespace kvw::test
