/*
 * Words the messages about a serial series: how it moved when a number was taken, and why a
 * request does not match it. Both functions only build text, and an empty string means there is
 * nothing to say.
 */
#include "production/SerialSeries.h"

namespace kvw::production {

std::string SeriesNote(const SerialSeries& series, const SerialAllocation& allocation)
{
    const std::string head = "serial series " + series.name;
    const std::string number = std::to_string(allocation.number);
    switch (allocation.move) {
    case SeriesMove::Kept:
        return {};
    case SeriesMove::Created:
        return head + " is new in this store; it starts at " + number;
    case SeriesMove::Continued:
        return head + " is at " + number + " already; it continues from there, not from the start "
            + std::to_string(series.start);
    case SeriesMove::MovedForward:
        // Moving from 100 to 250 reports 100 to 249 as never used.
        return head + " moves forward from " + std::to_string(allocation.wasNext) + " to " + number + "; "
            + std::to_string(allocation.wasNext) + " to " + std::to_string(allocation.number - 1) + " are never used";
    }
    return {};
}

std::string SeriesMismatch(const SerialSeries& series, const std::string& format, uint64_t step)
{
    // The start is not compared, since a different start only moves the series, which SeriesNote
    // tells.
    if (format == series.format && step == series.step)
        return {};
    return "serial series " + series.name + " counts in " + format + " by " + std::to_string(step)
        + " since its first use; this run asks " + series.format + " by " + std::to_string(series.step)
        + ": give the series' format and step, or stamp at another address";
}

} // namespace kvw::production
