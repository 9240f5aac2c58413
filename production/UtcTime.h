#pragma once

#include <chrono>
#include <string>

namespace kvw::production {

// "2026-12-20T11:39:38.123Z": text order is time order.
std::string UtcTimestamp(std::chrono::system_clock::time_point time);

// Whether text is a date "YYYY-MM-DD" of the calendar, optionally with a time of the day
// "THH:MM[:SS[.mmm]]" and "Z".
bool IsUtcDateText(const std::string& text);

} // namespace kvw::production
