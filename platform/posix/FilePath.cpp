#include "platform/FilePath.h"

namespace kvw {

// The system takes the bytes as they are.
std::filesystem::path PathFromUtf8(const std::string& name)
{
    return name;
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    return path.string();
}

std::FILE* OpenFile(const std::string& name, const char* mode)
{
    return std::fopen(name.c_str(), mode);
}

} // namespace kvw
