#pragma once

#include <optional>
#include <string>

#include "cli/CliCommand.h"

namespace kvw::cli {

// A password given in --store works for the run, with a warning that other users of the
// computer can read it in the list of processes.
void WarnOfPasswordOnCommandLine(const std::optional<std::string>& store, CliContext& context);

// The line's server named by the environment when no --store is given must be one too: false,
// with the problem told, when it is not (the option itself is checked as it is read).
bool EnvironmentStoreIsSound(const std::optional<std::string>& store, CliContext& context);

} // namespace kvw::cli
