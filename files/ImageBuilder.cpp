#include "files/ImageBuilder.h"

#include <algorithm>

namespace kvw {

PlaceStatus ImageBuilder::Check(uint64_t fileAddress, uint64_t last) const
{
    if (fileAddress < placement_.base)
        return PlaceStatus::BelowBase;
    const uint64_t chipAddress = fileAddress - placement_.base;
    const bool past
        = placement_.recordsRunPastLimit ? chipAddress > placement_.limit : last - placement_.base >= placement_.limit;
    return past ? PlaceStatus::BeyondLimit : PlaceStatus::Ok;
}

uint8_t* ImageBuilder::Place(uint64_t fileAddress, size_t count)
{
    // A record of no bytes holds no data, but still reaches as far as its address.
    const uint64_t span = count == 0 ? 0 : count - 1;
    // The last byte's address, kept within 64 bits: a file cannot reach past it.
    const uint64_t last = fileAddress + std::min<uint64_t>(span, UINT64_MAX - fileAddress);
    hasData_ = hasData_ || count > 0;
    low_ = std::min(low_, fileAddress);
    high_ = std::max(high_, last);
    if (status_ != PlaceStatus::Ok)
        return nullptr;
    status_ = last - fileAddress != span ? PlaceStatus::BeyondLimit : Check(fileAddress, last);
    if (status_ != PlaceStatus::Ok)
        return nullptr;
    const uint64_t start = fileAddress - placement_.base;
    const uint64_t end = start + count;
    if (image_.size() < end)
        image_.resize(static_cast<size_t>(end), placement_.fill);
    return image_.data() + start;
}

} // namespace kvw
