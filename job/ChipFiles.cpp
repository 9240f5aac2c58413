/*
 * Forms each file name the command table can give the chip and keeps those that exist on disk, so
 * that making a job and checking one apply the same rule.
 */
#include "job/ChipFiles.h"

#include <algorithm>
#include <filesystem>

#include "app/CommandTable.h"
#include "platform/FilePath.h"

namespace kvw::job {

std::vector<std::string> ChipFileNames(const ProgramFolders& folders, const std::string& chip)
{
    const std::string folder = folders.FolderOfChip(chip);
    // Listed without a look at the disk: a missing information file shows up when a caller tries
    // to hash it.
    std::vector<std::string> names { chip + ".inf" };
    std::error_code error;
    for (const CommandRow& row : kCommands) {
        const std::string name = chip + row.commandFile;
        if (*row.commandFile && std::ranges::find(names, name) == names.end()
            && std::filesystem::exists(PathFromUtf8(folder + name), error))
            names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

} // namespace kvw::job
