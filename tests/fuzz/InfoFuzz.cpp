#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "catalog/Catalog.h"
#include "document/ChipSize.h"
#include "tests/fuzz/PlainNumber.h"

namespace {

// The size as the rules give it: past any leading 'K', the leading number.
int32_t PlainSizeKb(std::string_view text)
{
    return kvw::fuzz::PlainLeadingNumber(text.substr(std::min(text.find_first_not_of('K'), text.size())));
}

} // namespace

// The text shown is the used part of the file, the first 500 bytes up to a zero byte, and the
// size is read from it and judged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes in a buffer of their exact size, so that the address sanitizer sees a read past it.
    const std::vector<char> bytes(data, data + size);
    std::string_view text(bytes.data(), bytes.size());
    const kvw::DeviceInformation information = kvw::ParseDeviceInformation(text);
    text = text.substr(0, kvw::kCatalogFileLimit);
    text = text.substr(0, text.find('\0'));
    const int32_t sizeKb = PlainSizeKb(text);
    // Only a size the Writer can address is taken; any other is refused before use.
    const bool addressable = sizeKb > 0 && sizeKb <= int32_t { kvw::kLargestChipSize / 1024 };
    const auto status = addressable ? kvw::InformationStatus::Ok : kvw::InformationStatus::SizeOutOfRange;
    if (information.text != text || information.sizeKb != sizeKb || information.status != status)
        std::abort();
    return 0;
}
