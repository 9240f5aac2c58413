#include "platform/ProgramStart.h"

#include <windows.h>

#include <shellapi.h>

#include <filesystem>

#include "platform/win32/CommandLine.h"
#include "platform/win32/Wide.h"

namespace kvw {

// The module's own path is always known, so argv0 is not needed.
std::string ProgramFolder(const char*)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut short: try again with room for a long path
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return Utf8FromWide(folder.generic_wstring()).value_or(std::string()) + "/";
}

// main's argv is in the ANSI code page, which cannot hold every name: the wide command line can.
std::vector<std::string> ProgramArguments(int, char**)
{
    return ArgumentsFromCommandLine(::GetCommandLineW());
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(commandLine, &count);
    if (!words)
        return {};
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8FromWide(words[i]).value_or(std::string()));
    ::LocalFree(words);
    return args;
}

// Left as they are on Windows, where how a later open treats a missing standard handle has not been looked into.
void HoldStandardStreams()
{
}

void KeepNewFilesPrivate()
{
}

} // namespace kvw
