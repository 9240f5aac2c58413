#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "session/ReadAllBlocks.h"

namespace kvw {

// The chip read twice, so that a byte changed on the line is told apart from a byte the chip
// holds. Read all checks only each block's last byte; here the second read compares every block
// with the first as it arrives and has a block that differs sent again, until one reading equals
// an earlier one. That reading is the chip's; each block that needed more than one reading, or
// came short, is a line error. Knows nothing of the Writer: the read-all exchange feeds it.
class TwoReads final : public ReadAllBlocks {
public:
    static constexpr uint32_t kBlockSize = 512;

    // Readings of a block beyond the two reads before it counts as unsettled.
    static constexpr int kMaxExtraReadings = 4;

    // chipSize: a positive multiple of the block size.
    explicit TwoReads(uint32_t chipSize);

    // From now on the readings belong to the second read.
    void StartSecondRead();

    bool Take(uint32_t offset, std::span<const uint8_t> block) override;
    void Answered(uint32_t offset, bool confirmed, bool movedOn) override;
    void CameShort(uint32_t offset) override { lineError_[offset / kBlockSize] = true; }

    // The chip's bytes: each block's agreed reading (its last one where none agreed).
    const std::vector<uint8_t>& chip() const { return chip_; }

    // Block addresses, in order: read more than once, and never read the same twice.
    std::vector<uint32_t> lineErrorBlocks() const { return Flagged(lineError_); }
    std::vector<uint32_t> unsettledBlocks() const { return Flagged(unsettled_); }

    // The block last handed in, and whether any was in this read: where a read that broke off
    // stopped.
    uint32_t lastOffset() const { return lastOffset_; }
    bool anyTaken() const { return anyTaken_; }

private:
    bool TakeFirst(uint32_t offset, std::span<const uint8_t> block);
    bool TakeSecond(uint32_t offset, std::span<const uint8_t> block);
    std::vector<uint32_t> Flagged(const std::vector<bool>& flags) const;

    std::vector<uint8_t> first_;
    std::vector<uint8_t> chip_;
    std::vector<bool> lineError_;
    std::vector<bool> unsettled_;
    std::vector<std::vector<uint8_t>> readings_; // of the block at lastOffset_ in the second read
    bool secondRead_ = false;
    bool anyTaken_ = false;
    uint32_t lastOffset_ = 0;
};

} // namespace kvw
