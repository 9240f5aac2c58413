#pragma once

#include <functional>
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

// One port as --port names it: a COM number, or a device path.
using SinglePortParser = std::function<std::optional<StationPort>(const std::string& text)>;
std::optional<StationPort> ParseSinglePort(const std::string& text);

// "all", or a comma-separated list whose items single parses, or ranges "5-8" of COM numbers;
// nullopt when an item is neither, a range runs backwards, or a port comes twice.
std::optional<PortList> ParsePortList(const std::string& text, const SinglePortParser& single = ParseSinglePort);

} // namespace kvw
