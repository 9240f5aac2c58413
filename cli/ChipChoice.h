#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "catalog/Catalog.h"
#include "platform/ProgramFolders.h"

namespace kvw::cli {

// The catalogue's spelling of a chip named on the command line, in any case; for a name the
// catalogue lacks, says so on err with the nearest names and gives nullopt.
std::optional<std::string> ChooseChip(const ProgramFolders& folders, const std::string& typed, std::ostream& err);

// Says on err that the catalogue lacks the chip, with the nearest names it has.
void TellUnknownChip(const Catalog& catalog, const std::string& typed, std::ostream& err);

} // namespace kvw::cli
