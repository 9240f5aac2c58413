#include "platform/PortNames.h"

#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace kvw {

namespace {

struct DeviceRange {
    int firstPort;
    int count;
    const char* devicePrefix;
};

constexpr std::array<DeviceRange, 3> kDefaultRanges { {
    { 1, 16, "/dev/ttyUSB" },
    { 17, 8, "/dev/ttyACM" },
    { 25, 8, "/dev/ttyS" },
} };

std::optional<std::string> DefaultDevice(int port)
{
    for (const auto& range : kDefaultRanges) {
        int index = port - range.firstPort;
        if (index >= 0 && index < range.count)
            return range.devicePrefix + std::to_string(index);
    }
    return std::nullopt;
}

bool SameDevice(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return fs::equivalent(a, b, error);
}

} // namespace

std::optional<std::string> PortNames::DevicePath(int port) const
{
    if (port < 1 || port > kHighestPort)
        return std::nullopt;
    std::string link = LinkPath(port);
    std::error_code error;
    // A pinned adapter that is unplugged leaves a dangling link: the port is then absent rather
    // than some other device.
    if (fs::symlink_status(link, error).type() != fs::file_type::not_found)
        return link;
    return DefaultDevice(port);
}

std::optional<int> PortNames::PortOf(const std::string& devicePath) const
{
    for (int port = 1; port <= kHighestPort; ++port) {
        std::optional<std::string> device = DevicePath(port);
        if (device && SameDevice(*device, devicePath))
            return port;
    }
    return std::nullopt;
}

std::string PortNames::LinkPath(int port) const
{
    return settingsFolder_ + "ports/COM" + std::to_string(port);
}

} // namespace kvw
