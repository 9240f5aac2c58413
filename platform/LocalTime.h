#pragma once

#include <ctime>

namespace kvw {

// The broken-down local time of a moment, through the platform's thread-safe call.
std::tm LocalTime(std::time_t moment);

} // namespace kvw
