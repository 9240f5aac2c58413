#include "ops/TwoReads.h"

#include <algorithm>

namespace kvw {

TwoReads::TwoReads(uint32_t chipSize)
    : first_(chipSize, 0)
    , chip_(chipSize, 0)
    , lineError_(chipSize / kBlockSize, false)
    , unsettled_(chipSize / kBlockSize, false)
{
}

void TwoReads::StartSecondRead()
{
    secondRead_ = true;
    anyTaken_ = false;
}

bool TwoReads::Take(uint32_t offset, std::span<const uint8_t> block)
{
    bool newBlock = !anyTaken_ || offset != lastOffset_;
    anyTaken_ = true;
    lastOffset_ = offset;
    if (!secondRead_)
        return TakeFirst(offset, block);
    if (newBlock)
        readings_.assign(1, std::vector<uint8_t>(first_.begin() + offset, first_.begin() + offset + kBlockSize));
    return TakeSecond(offset, block);
}

// The Writer has checked only the last byte; the second read checks the rest.
bool TwoReads::TakeFirst(uint32_t offset, std::span<const uint8_t> block)
{
    std::ranges::copy(block, first_.begin() + offset);
    return true;
}

bool TwoReads::TakeSecond(uint32_t offset, std::span<const uint8_t> block)
{
    std::ranges::copy(block, chip_.begin() + offset);
    if (std::ranges::any_of(readings_, [&](const auto& reading) { return std::ranges::equal(reading, block); }))
        return true;
    readings_.emplace_back(block.begin(), block.end());
    lineError_[offset / kBlockSize] = true;
    // The first read and the second are the two readings that every block gets.
    if (readings_.size() - 2 >= kMaxExtraReadings) {
        unsettled_[offset / kBlockSize] = true;
        return true;
    }
    return false;
}

// A block sent again after its confirmation arrived changed on the line; one that the Writer left
// while it was asked for again cannot be settled any more.
void TwoReads::Answered(uint32_t offset, bool confirmed, bool movedOn)
{
    if (confirmed && !movedOn)
        lineError_[offset / kBlockSize] = true;
    if (!confirmed && movedOn)
        unsettled_[offset / kBlockSize] = true;
}

std::vector<uint32_t> TwoReads::Flagged(const std::vector<bool>& flags) const
{
    std::vector<uint32_t> offsets;
    for (size_t index = 0; index < flags.size(); ++index)
        if (flags[index])
            offsets.push_back(static_cast<uint32_t>(index * kBlockSize));
    return offsets;
}

} // namespace kvw
