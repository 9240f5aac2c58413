#include "platform/SystemFolders.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <filesystem>

#include "platform/FilePath.h"
#include "platform/ProgramStart.h"
#include "platform/win32/Wide.h"

namespace fs = std::filesystem;

namespace kvw {

namespace {

constexpr const char* kUserSubfolder = "kvw7310/";
constexpr const char* kCatalogue = "DEV_SORT.sav";

// A folder the system keeps for the user, as UTF-8 ending in '/'; the environment's variable
// when the shell cannot say.
std::string KnownFolder(const KNOWNFOLDERID& id, const wchar_t* variable)
{
    std::wstring folder;
    PWSTR path = nullptr;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        folder = path;
    ::CoTaskMemFree(path);
    if (folder.empty()) {
        if (const wchar_t* value = ::_wgetenv(variable))
            folder = value;
    }
    if (folder.empty())
        return {};
    return Utf8FromWide(fs::path(folder).generic_wstring()).value_or(std::string()) + "/";
}

// The folder can be written: a file made in it and removed again on close.
bool IsWritable(const std::string& folder)
{
    const fs::path probe = PathFromUtf8(folder + "kvw7310-probe.tmp");
    if (probe.empty())
        return false;
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

bool IsPortable(const std::string& folder)
{
    std::error_code error;
    return fs::is_regular_file(PathFromUtf8(folder + kCatalogue), error) && IsWritable(folder);
}

} // namespace

// The zip is one folder: the chips' files lie beside the program, which is also the
// installation's data folder when it cannot be written (under Program Files, say).
FolderCandidates SystemFolderCandidates()
{
    const std::string executable = ProgramFolder(nullptr);
    return { .executable = executable,
        .executableIsPortable = IsPortable(executable),
        .installed = executable,
        .userSettings = KnownFolder(FOLDERID_RoamingAppData, L"APPDATA") + kUserSubfolder,
        .userData = KnownFolder(FOLDERID_LocalAppData, L"LOCALAPPDATA") + kUserSubfolder };
}

void MakeUserFolder(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(PathFromUtf8(folder), error);
}

} // namespace kvw
