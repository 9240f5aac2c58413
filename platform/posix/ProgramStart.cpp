#include "platform/ProgramStart.h"

#include <sys/stat.h>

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

void KeepNewFilesPrivate()
{
    umask(077);
}

} // namespace kvw
