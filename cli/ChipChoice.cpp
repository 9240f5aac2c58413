/*
 * Settles a chip name from the command line against the catalogue, or tells the user which listed
 * names come close.
 */
#include "cli/ChipChoice.h"

#include <vector>

#include "catalog/ChipNames.h"

namespace kvw::cli {

void TellUnknownChip(const Catalog& catalog, const std::string& typed, std::ostream& err)
{
    err << "kvw7310-cli: the catalogue has no chip " << typed;
    const std::vector<std::string> nearest = NearestChipNames(catalog, typed);
    // Three names read "; did you mean A, B or C?". The first is tested before the last, so a
    // single name gets no "or".
    for (size_t i = 0; i < nearest.size(); ++i)
        err << (i == 0 ? "; did you mean " : i + 1 == nearest.size() ? " or " : ", ") << nearest[i];
    err << (nearest.empty() ? "\n" : "?\n");
}

std::optional<std::string> ChooseChip(const ProgramFolders& folders, const std::string& typed, std::ostream& err)
{
    const Catalog catalog = ReadCatalog(folders);
    if (auto spelling = CatalogueSpelling(catalog, typed))
        return spelling;
    TellUnknownChip(catalog, typed, err);
    return std::nullopt;
}

} // namespace kvw::cli
