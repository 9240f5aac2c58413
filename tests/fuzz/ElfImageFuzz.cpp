#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/ElfImage.h"
#include "files/ImageBuilder.h"

namespace {

constexpr uint32_t kLimit = 0x30000;

struct Reading {
    kvw::ReadOutcome outcome;
    kvw::PlaceStatus placed;
    std::vector<uint8_t> image;
};

Reading ReadAt(std::string_view file, uint64_t base, uint8_t fill)
{
    kvw::ImageBuilder builder({ .limit = kLimit, .fill = fill, .base = base });
    kvw::ReadOutcome outcome = kvw::ReadElfBytes(file, builder);
    return { outcome, builder.Status(), builder.TakeImage() };
}

} // namespace

// Any bytes: the reader stays inside them (the sanitizers watch), keeps every image within the
// chip, and places the same bytes wherever the base puts them: a fill that differs shows only in
// the gaps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const Reading low = ReadAt(file, 0, 0x00);
    const Reading high = ReadAt(file, 0, 0xFF);
    if (low.outcome.status != high.outcome.status || low.outcome.problem != high.outcome.problem
        || low.placed != high.placed || low.image.size() != high.image.size())
        std::abort();
    if (low.placed == kvw::PlaceStatus::Ok && low.image.size() > kLimit)
        std::abort();
    for (size_t i = 0; i < low.image.size(); ++i)
        if (low.image[i] != high.image[i] && (low.image[i] != 0x00 || high.image[i] != 0xFF))
            std::abort();
    return 0;
}
