/*
 * Compares two images byte by byte over their common length, so a longer tail never counts as a
 * difference. One pass gathers the count and the first differing bytes, which are then worded for
 * the log. The two searches instead step from a given address, forward or back, and wrap round the
 * end.
 */
#include "ops/DifferenceList.h"

#include <algorithm>
#include <cstdio>

namespace kvw {

DifferenceList ListDifferences(std::span<const uint8_t> buffer, std::span<const uint8_t> chip)
{
    DifferenceList list;
    size_t length = std::min(buffer.size(), chip.size());
    for (size_t address = 0; address < length; ++address) {
        if (buffer[address] == chip[address])
            continue;
        // Only the list is capped, the count goes on: 20 differing bytes give 16 entries and a
        // count of 20.
        if (list.first.size() < DifferenceList::kListed)
            list.first.push_back({ static_cast<uint32_t>(address), buffer[address], chip[address] });
        ++list.count;
    }
    return list;
}

std::vector<std::string> DifferenceLines(const DifferenceList& differences)
{
    char line[64];
    if (differences.count == 1)
        std::snprintf(line, sizeof line, "1 byte differs:");
    else if (differences.count <= DifferenceList::kListed)
        std::snprintf(line, sizeof line, "%u bytes differ:", differences.count);
    else
        std::snprintf(line, sizeof line, "%u bytes differ, the first %zu:", differences.count, DifferenceList::kListed);
    std::vector<std::string> lines { line };
    for (const ByteDifference& difference : differences.first) {
        std::snprintf(line, sizeof line, "0x%05X: buffer %02X, chip %02X", difference.address, difference.buffer,
            difference.chip);
        lines.emplace_back(line);
    }
    return lines;
}

std::optional<uint32_t> NextDifference(
    std::span<const uint8_t> buffer, std::span<const uint8_t> chip, std::optional<uint32_t> after)
{
    size_t length = std::min(buffer.size(), chip.size());
    size_t start = after ? size_t { *after } + 1 : 0;
    for (size_t step = 0; step < length; ++step) {
        // With length 8 and `after` 7, start is 8 and wraps to 0. The last step tests `after`
        // itself, so a lone difference is found again.
        size_t address = (start + step) % length;
        if (buffer[address] != chip[address])
            return static_cast<uint32_t>(address);
    }
    return std::nullopt;
}

std::optional<uint32_t> PreviousDifference(
    std::span<const uint8_t> buffer, std::span<const uint8_t> chip, std::optional<uint32_t> before)
{
    size_t length = std::min(buffer.size(), chip.size());
    // For empty images length - 1 wraps to a huge value, but the loop below then never runs.
    size_t start = before && *before > 0 ? size_t { *before } - 1 : length - 1;
    for (size_t step = 0; step < length; ++step) {
        // Adding length first keeps the unsigned subtraction from going below zero: length 8,
        // start 1, step 3 gives 6.
        size_t address = (start + length - step) % length;
        if (buffer[address] != chip[address])
            return static_cast<uint32_t>(address);
    }
    return std::nullopt;
}

} // namespace kvw
