#pragma once

#include <optional>
#include <string>

#include "platform/ProgramFolders.h"

namespace kvw {

// The folders this platform offers the program: its executable's folder, the installation's
// data folder beside it and the user's folders.
FolderCandidates SystemFolderCandidates();

// The folders the program uses, the user's folders made when they are missing; chosen is the
// folder of a --folder option.
ProgramFolders FindProgramFolders(const std::optional<std::string>& chosen);

} // namespace kvw
