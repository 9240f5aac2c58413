#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvw {

enum class FolderMode {
    Portable, // everything in the executable's folder
    Installed, // the chips from the installation, the user's files in the user's folders
    Chosen, // everything in a folder named on the command line
};

// Where the program's files lie; every folder ends in '/'. Outside installed mode all three are
// one folder.
struct ProgramFolders {
    FolderMode mode = FolderMode::Portable;
    std::string installed; // the catalogue, information and command files as shipped
    std::string settings; // Sys_Record.INI and the ports/ links
    std::string data; // BufferData.bin, the temporary image, and the user's own chips

    static ProgramFolders Single(FolderMode mode, std::string folder);

    // The folders the chips come from, the installation's first and the user's laid over it.
    std::vector<std::string> ChipFolders() const;

    // Where a chip's information and command files lie: the user's folder when it holds the
    // chip's information file, so a user's chip of the same name wins as a whole.
    std::string FolderOfChip(const std::string& chipName) const;
};

// What the platform offers to choose from.
struct FolderCandidates {
    std::string executable; // the executable's folder
    bool executableIsPortable = false; // it holds the catalogue and can be written
    std::string installed; // the installation's data folder
    std::string userSettings; // the user's settings folder
    std::string userData; // the user's data folder
};

// A chosen folder wins; else portable mode when the executable's folder allows it; else
// installed mode.
ProgramFolders ChooseProgramFolders(const FolderCandidates& candidates, const std::optional<std::string>& chosen);

// The folders in use, one "what: folder" line each, for the About box and --version.
std::string DescribeFolders(const ProgramFolders& folders);

} // namespace kvw
