#pragma once

#include <optional>
#include <string>

#include "cli/CliCommand.h"
#include "production/ProductionDatabase.h"

namespace kvw::cli {

// A password given in --store works for the run, with a warning that other users of the
// computer can read it in the list of processes.
void WarnOfPasswordOnCommandLine(const std::optional<std::string>& store, CliContext& context);

// The station's line server for --store and --folder (see ChooseStationServer).
production::ServerChoice StationServer(
    const std::optional<std::string>& store, const std::optional<std::string>& folder, const CliContext& context);

// The line's server named by the environment or Production.ini when no --store is given must be
// one too: false, with the problem told, when it is not (the option itself is checked as it is
// read).
bool ChosenStoreIsSound(const production::ServerChoice& chosen, CliContext& context);

} // namespace kvw::cli
