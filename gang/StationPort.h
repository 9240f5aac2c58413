#pragma once

#include <string>

namespace kvw {

// The port one Writer of a gang sits on: a COM number, or a device path given as it is.
struct StationPort {
    int comNumber = 0; // 0 when devicePath names the device
    std::string devicePath;

    // "COM3" or the device path: how the log and the summary name this Writer.
    std::string Label() const { return devicePath.empty() ? "COM" + std::to_string(comNumber) : devicePath; }

    bool operator==(const StationPort&) const = default;
};

} // namespace kvw
