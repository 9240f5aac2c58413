#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvw::cli {

// The arguments of a command that takes nothing but an optional --folder DIR: the folder given
// (nullopt for none) or, for any other arguments, false.
bool ParseFolderOption(const std::vector<std::string>& args, std::optional<std::string>& folder);

} // namespace kvw::cli
