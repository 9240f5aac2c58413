#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/SystemFolders.h"

namespace fs = std::filesystem;

namespace kvw {

namespace {

// The programs lie in PREFIX/bin and their data in PREFIX/share/kvw7310, so an unpacked
// package works wherever it is unpacked.
constexpr const char* kInstalledData = "../share/kvw7310/";
constexpr const char* kUserSubfolder = "kvw7310/";
constexpr const char* kCatalogue = "DEV_SORT.sav";

std::string ExecutableFolder()
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("./") : self.parent_path().string() + "/";
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it names an absolute path, else its default under home.
std::string BaseFolder(const char* variable, const char* underHome)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return std::string(value) + "/";
    return HomeFolder() + "/" + underHome;
}

bool IsPortable(const std::string& folder)
{
    return ::access((folder + kCatalogue).c_str(), R_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

FolderCandidates SystemFolderCandidates()
{
    const std::string executable = ExecutableFolder();
    std::error_code error;
    fs::path installed = fs::weakly_canonical(executable + kInstalledData, error);
    return { .executable = executable,
        .executableIsPortable = IsPortable(executable),
        .installed = error ? executable + kInstalledData : installed.string(),
        .userSettings = BaseFolder("XDG_CONFIG_HOME", ".config/") + kUserSubfolder,
        .userData = BaseFolder("XDG_DATA_HOME", ".local/share/") + kUserSubfolder };
}

// The user's base folders are for their owner alone, as XDG has them.
void MakeUserFolder(const std::string& folder)
{
    std::error_code error;
    if (fs::create_directories(folder, error))
        fs::permissions(folder, fs::perms::owner_all, error);
}

} // namespace kvw
