#include "platform/FilePath.h"

#include "platform/win32/Wide.h"

namespace kvw {

std::filesystem::path PathFromUtf8(const std::string& name)
{
    return WideFromUtf8(name).value_or(std::wstring());
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    return Utf8FromWide(path.native()).value_or(std::string());
}

// The narrow fopen takes the ANSI code page, which cannot hold every name.
std::FILE* OpenFile(const std::string& name, const char* mode)
{
    std::optional<std::wstring> wideName = WideFromUtf8(name);
    std::optional<std::wstring> wideMode = WideFromUtf8(mode);
    if (!wideName || !wideMode)
        return nullptr;
    return ::_wfopen(wideName->c_str(), wideMode->c_str());
}

} // namespace kvw
