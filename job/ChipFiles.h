#pragma once

#include <string>
#include <vector>

#include "platform/ProgramFolders.h"

namespace kvw::job {

// The files of a chip that a run reads, as they lie in the folders: its information file and each
// command file of the command table that it has, once each, in the order of their names.
std::vector<std::string> ChipFileNames(const ProgramFolders& folders, const std::string& chip);

} // namespace kvw::job
