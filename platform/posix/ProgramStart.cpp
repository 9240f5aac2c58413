/*
 * Start-up steps for POSIX: the program's folder and its arguments are only read, while the
 * standard streams and the file mode mask are changed for the whole process.
 */
#include "platform/ProgramStart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace kvw {

std::string ProgramFolder(const char* argv0)
{
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        self = std::filesystem::absolute(argv0);
    return self.parent_path().string() + "/";
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return { argv + 1, argv + argc };
}

void HoldStandardStreams()
{
    // Noted before the loop, which fills a closed descriptor 1 with /dev/null and so hides that it
    // was closed.
    const bool outClosed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1;
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        // The lowest free descriptor, which is this one: those below it are open by now.
        if (::fcntl(stream, F_GETFD) == -1)
            (void)::open("/dev/null", O_RDWR);
    }
    // With its reading end closed, the pipe makes output fail instead of vanishing.
    int ends[2];
    if (!outClosed || ::pipe(ends) != 0)
        return;
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
}

void KeepNewFilesPrivate()
{
    umask(077);
}

} // namespace kvw
