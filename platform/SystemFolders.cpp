/*
 * Chooses the program's folders from the platform's candidates and, in installed mode alone, makes
 * the settings and data folders.
 */
#include "platform/SystemFolders.h"

namespace kvw {

ProgramFolders FindProgramFolders(const std::optional<std::string>& chosen)
{
    ProgramFolders folders = ChooseProgramFolders(SystemFolderCandidates(), chosen);
    if (folders.mode == FolderMode::Installed) {
        MakeUserFolder(folders.settings);
        MakeUserFolder(folders.data);
    }
    return folders;
}

} // namespace kvw
