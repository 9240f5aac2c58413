#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "catalog/Catalog.h"

namespace {

std::string_view UsedPart(std::string_view text)
{
    text = text.substr(0, kvw::kCatalogFileLimit);
    return text.substr(0, text.find('\0'));
}

// The entries are made of the used part's characters between separators, so together they are
// no longer than it and none holds a separator.
bool WithinUsedPart(const kvw::Catalog& catalog, std::string_view used)
{
    size_t total = 0;
    for (const std::string& entry : catalog.entries) {
        total += entry.size();
        if (entry.find_first_of(";\n") != std::string::npos)
            return false;
    }
    return total <= used.size() && catalog.entries.size() <= used.size() + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes in a buffer of their exact size, so that the address sanitizer sees a read past it.
    const std::vector<char> bytes(data, data + size);
    const std::string_view text(bytes.data(), bytes.size());
    const kvw::Catalog catalog = kvw::ParseCatalog(text);
    const kvw::Catalog cut = kvw::ParseCatalog(UsedPart(text));
    if (!WithinUsedPart(catalog, UsedPart(text)) || catalog.status != cut.status || catalog.entries != cut.entries)
        std::abort();
    return 0;
}
