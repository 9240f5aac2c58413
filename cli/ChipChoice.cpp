#include "cli/ChipChoice.h"

#include <vector>

#include "catalog/Catalog.h"
#include "catalog/ChipNames.h"

namespace kvw::cli {

std::optional<std::string> ChooseChip(const ProgramFolders& folders, const std::string& typed, std::ostream& err)
{
    const Catalog catalog = ReadCatalog(folders);
    if (auto spelling = CatalogueSpelling(catalog, typed))
        return spelling;
    err << "kvw7310-cli: the catalogue has no chip " << typed;
    const std::vector<std::string> nearest = NearestChipNames(catalog, typed);
    for (size_t i = 0; i < nearest.size(); ++i)
        err << (i == 0 ? "; did you mean " : i + 1 == nearest.size() ? " or " : ", ") << nearest[i];
    err << (nearest.empty() ? "\n" : "?\n");
    return std::nullopt;
}

} // namespace kvw::cli
