/*
 * Settles which folders the program works in and where a chip's files are found.
 * ChooseProgramFolders builds the set, and the other methods tell one shared folder from separate
 * ones by comparing the data and installed paths as text, which is why each path is first brought
 * to the same ending.
 */
#include "platform/ProgramFolders.h"

#include <filesystem>
#include <utility>

#include "platform/FilePath.h"

namespace kvw {

namespace {

std::string WithTrailingSlash(std::string folder)
{
    // An empty name stays empty, since a slash alone would name the root; "/a" becomes "/a/", and
    // "/a/" is kept.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

const char* ModeName(FolderMode mode)
{
    switch (mode) {
    case FolderMode::Portable:
        return "portable, beside the program";
    case FolderMode::Installed:
        return "installed";
    case FolderMode::Chosen:
        return "chosen with --folder";
    }
    return "";
}

} // namespace

ProgramFolders ProgramFolders::Single(FolderMode mode, std::string folder)
{
    // The slash is added before the copies are made, so the three paths are identical and the
    // lookups see one folder.
    folder = WithTrailingSlash(std::move(folder));
    return { .mode = mode, .installed = folder, .settings = folder, .data = folder };
}

std::vector<std::string> ProgramFolders::ChipFolders() const
{
    if (data == installed)
        return { installed };
    return { installed, data };
}

std::string ProgramFolders::FolderOfChip(const std::string& chipName) const
{
    std::error_code error;
    // Only the .inf file decides: for chip "X" and data "/u/" it is "/u/X.inf". When it is missing
    // or the check fails, the installed folder is the answer, even if the chip is in neither.
    if (data != installed && std::filesystem::exists(PathFromUtf8(data + chipName + ".inf"), error))
        return data;
    return installed;
}

ProgramFolders ChooseProgramFolders(const FolderCandidates& candidates, const std::optional<std::string>& chosen)
{
    if (chosen)
        return ProgramFolders::Single(FolderMode::Chosen, *chosen);
    if (candidates.executableIsPortable)
        return ProgramFolders::Single(FolderMode::Portable, candidates.executable);
    return { .mode = FolderMode::Installed,
        .installed = WithTrailingSlash(candidates.installed),
        .settings = WithTrailingSlash(candidates.userSettings),
        .data = WithTrailingSlash(candidates.userData) };
}

std::string DescribeFolders(const ProgramFolders& folders)
{
    std::string text = std::string("folders: ") + ModeName(folders.mode) + "\n";
    text += "chips: " + folders.installed + "\n";
    // The user's chip folder gets its own line only when it differs from the installed one.
    if (folders.data != folders.installed)
        text += "your chips: " + folders.data + "\n";
    text += "settings and ports/: " + folders.settings + "\n";
    text += "buffer: " + folders.data + "\n";
    return text;
}

} // namespace kvw
