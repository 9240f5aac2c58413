#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gang/StationPort.h"

namespace kvw {

// What --port names: every port where a Writer answers, or the ports in the order given.
struct PortList {
    bool all = false;
    std::vector<StationPort> ports;
};

// "all", or a comma-separated list of what ParsePortChoice takes, or ranges "5-8" of COM numbers;
// nullopt when an item is neither, a number names no port, a range runs backwards, or a port
// comes twice.
std::optional<PortList> ParsePortList(const std::string& text);

// The first COM number outside 1 to 255 that text names, as one port, an item of a list or an
// end of a range ("257", "COM0", "1,-255", "250-256"); nullopt when it names none.
std::optional<int> ComNumberOutsideRange(const std::string& text);

} // namespace kvw
