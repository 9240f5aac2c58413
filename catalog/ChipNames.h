#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/Catalog.h"

namespace kvw {

// The catalogue's own spelling of a typed chip name, regardless of case: the entry spelt just
// so, else the one entry that differs from it only in case; nullopt when there is none or the
// case leaves several.
std::optional<std::string> CatalogueSpelling(const Catalog& catalog, std::string_view typed);

// The entries a mistyped name most likely meant, nearest first and at most count: those a few
// edits away, regardless of case, and those that begin with it.
std::vector<std::string> NearestChipNames(const Catalog& catalog, std::string_view typed, size_t count = 3);

} // namespace kvw
