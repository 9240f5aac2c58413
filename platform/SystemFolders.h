#pragma once

#include <optional>
#include <string>

#include "platform/ProgramFolders.h"

namespace kvw {

// The folders this platform offers the program: its executable's folder, the installation's
// data folder beside it and the user's folders.
FolderCandidates SystemFolderCandidates();

// Makes one of the user's folders and its parents when missing, as the platform keeps them (for
// the owner alone on POSIX); a folder that cannot be made shows when its files are written.
void MakeUserFolder(const std::string& folder);

// The folders the program uses, the user's folders made when they are missing; chosen is the
// folder of a --folder option.
ProgramFolders FindProgramFolders(const std::optional<std::string>& chosen);

} // namespace kvw
