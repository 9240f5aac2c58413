#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvw {

struct ByteDifference {
    uint32_t address;
    uint8_t buffer;
    uint8_t chip;

    bool operator==(const ByteDifference&) const = default;
};

// Where the buffer and the chip differ: how many bytes, and the first few of them.
struct DifferenceList {
    static constexpr size_t kListed = 16;

    uint32_t count = 0;
    std::vector<ByteDifference> first; // up to kListed, in address order

    bool operator==(const DifferenceList&) const = default;
};

// Compares the common length of the two images.
DifferenceList ListDifferences(std::span<const uint8_t> buffer, std::span<const uint8_t> chip);

// The log's lines for a list that is not empty: the count, then one line per listed byte.
std::vector<std::string> DifferenceLines(const DifferenceList& differences);

// The first address after `after` (or from 0 when nothing is given) where the images differ,
// going round to the start; nothing when they are equal.
std::optional<uint32_t> NextDifference(
    std::span<const uint8_t> buffer, std::span<const uint8_t> chip, std::optional<uint32_t> after);

// The same going back: the last address before `before` (or from the end) where they differ.
std::optional<uint32_t> PreviousDifference(
    std::span<const uint8_t> buffer, std::span<const uint8_t> chip, std::optional<uint32_t> before);

} // namespace kvw
