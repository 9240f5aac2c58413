#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvw {

// What one --port value names: a COM number ("3", "COM3") or a device path ("/dev/ttyUSB0", a
// /dev/serial/by-id/ name). One value gives one specification, so a list of them can follow.
struct PortChoice {
    std::optional<int32_t> comNumber;
    std::string devicePath; // when no number was given
};

// nullopt for text that is neither a number nor an absolute path.
std::optional<PortChoice> ParsePortChoice(const std::string& text);

} // namespace kvw
