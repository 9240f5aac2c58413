#pragma once

#include <cstdint>
#include <string>

namespace kvw::production {

// One counter of serial numbers: the chip, the address and the width name it, so that no
// other format or step at that place can count the same numbers again. Its format and step
// are fixed when it is first used.
struct SerialSeries {
    std::string name; // "KV16A08 0x17F0:4"
    std::string place; // "0x17F0:4"
    std::string format; // "bcd"
    uint64_t start = 0;
    uint64_t step = 1;
    uint64_t last = 0; // the largest number the stamp can hold
};

// How the series stood when a number was taken from it.
enum class SeriesMove {
    Kept, // it went on at the number asked
    Created, // it is new in this store
    Continued, // the start asked lies behind it: it went on from its own next number
    MovedForward, // the start asked lies ahead of it: the numbers between are never used
};

struct SerialAllocation {
    uint64_t number = 0;
    SeriesMove move = SeriesMove::Kept;
    uint64_t wasNext = 0; // the series' next number before (for Continued and MovedForward)
};

// What a station says of the move ("serial series KV16A08 0x17F0:4 is new in this store; it
// starts at 1000"); empty when the series went on as asked.
std::string SeriesNote(const SerialSeries& series, const SerialAllocation& allocation);

// Why a series kept with format and step does not take this request; empty when it does.
std::string SeriesMismatch(const SerialSeries& series, const std::string& format, uint64_t step);

} // namespace kvw::production
