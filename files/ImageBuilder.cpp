/*
 * Grows a chip image from data that arrive at file addresses in any order. Place and Copy both go
 * through Admit, which widens the address range, keeps the first refusal and lets bytes in only
 * while there is none. Place gives the caller room to write in, while Copy writes the bytes
 * itself; both fill the gap before new data. Holds only compares and changes nothing.
 */
#include "files/ImageBuilder.h"

#include <algorithm>

#include "platform/LargePages.h"

namespace kvw {

void ImageBuilder::Reserve(uint64_t bytes)
{
    // The cap keeps a file much larger than the chip from reserving memory that its image could
    // not use.
    image_.reserve(static_cast<size_t>(std::min<uint64_t>(bytes, placement_.limit + 256ull)));
    // Nothing has touched the room yet; large pages spare a page fault every 4 KiB of it.
    PreferLargePages(image_.data(), image_.capacity());
}

PlaceStatus ImageBuilder::Check(uint64_t fileAddress, uint64_t last) const
{
    // Must come first: below the base, the subtractions that follow would wrap to huge values.
    if (fileAddress < placement_.base)
        return PlaceStatus::BelowBase;
    const uint64_t chipAddress = fileAddress - placement_.base;
    const bool past
        = placement_.recordsRunPastLimit ? chipAddress > placement_.limit : last - placement_.base >= placement_.limit;
    return past ? PlaceStatus::BeyondLimit : PlaceStatus::Ok;
}

bool ImageBuilder::Admit(uint64_t fileAddress, size_t count)
{
    // A record of no bytes holds no data, but still reaches as far as its address.
    const uint64_t span = count == 0 ? 0 : count - 1;
    // The last byte's address, kept within 64 bits: a file cannot reach past it.
    const uint64_t last = fileAddress + std::min<uint64_t>(span, UINT64_MAX - fileAddress);
    hasData_ = hasData_ || count > 0;
    low_ = std::min(low_, fileAddress);
    high_ = std::max(high_, last);
    // The first refusal stays for good; the range above is widened first so that it covers refused
    // records too.
    if (status_ != PlaceStatus::Ok)
        return false;
    // A difference means that the end was cut at the top of the address space. Four bytes at
    // UINT64_MAX - 1 have a span of 3 but only 1 is left, so they are beyond any chip.
    status_ = last - fileAddress != span ? PlaceStatus::BeyondLimit : Check(fileAddress, last);
    return status_ == PlaceStatus::Ok;
}

uint8_t* ImageBuilder::Place(uint64_t fileAddress, size_t count)
{
    if (!Admit(fileAddress, count))
        return nullptr;
    const uint64_t start = fileAddress - placement_.base;
    const uint64_t end = start + count;
    if (image_.size() < end)
        image_.resize(static_cast<size_t>(end), placement_.fill);
    // The pointer holds only until the image next grows or is taken.
    return image_.data() + start;
}

bool ImageBuilder::Copy(uint64_t fileAddress, std::span<const uint8_t> bytes)
{
    if (!Admit(fileAddress, bytes.size()))
        return false;
    const auto start = static_cast<size_t>(fileAddress - placement_.base);
    if (image_.size() < start)
        image_.resize(start, placement_.fill);
    // Splits the bytes into those that overwrite and those that extend. With 10 bytes in the
    // image, 5 bytes at 8 overwrite 2 and append 3, making 13.
    const size_t over = std::min(bytes.size(), image_.size() - start);
    std::copy_n(bytes.begin(), over, image_.begin() + static_cast<std::ptrdiff_t>(start));
    image_.insert(image_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(over), bytes.end());
    return true;
}

bool ImageBuilder::Holds(uint64_t fileAddress, std::span<const uint8_t> bytes) const
{
    // Nothing is there to disagree with, so the answer is true, as it is for an empty span.
    if (fileAddress < placement_.base || fileAddress - placement_.base >= image_.size())
        return true;
    const auto start = static_cast<size_t>(fileAddress - placement_.base);
    const size_t reach = std::min(bytes.size(), image_.size() - start);
    return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(reach),
        image_.begin() + static_cast<std::ptrdiff_t>(start));
}

} // namespace kvw
