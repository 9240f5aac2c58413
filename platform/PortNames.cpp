/*
 * Turns COM numbers into device paths and back. The reverse lookup tries the forward one number by
 * number, so both follow the same precedence, and links are looked up on disk at each call.
 */
#include "platform/PortNames.h"

#include <filesystem>

#include "platform/FilePath.h"
#include "platform/SystemSerialPort.h"

namespace fs = std::filesystem;

namespace kvw {

namespace {

bool SameDevice(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    // Compares the files themselves, so a link matches its target; an error, such as a missing
    // file, counts as different.
    return fs::equivalent(PathFromUtf8(a), PathFromUtf8(b), error);
}

} // namespace

std::optional<std::string> PortNames::DevicePath(int port) const
{
    if (!IsComNumber(port))
        return std::nullopt;
    std::string link = LinkPath(port);
    std::error_code error;
    // A pinned adapter that is unplugged leaves a dangling link: the port is then absent rather
    // than some other device.
    if (fs::symlink_status(PathFromUtf8(link), error).type() != fs::file_type::not_found)
        return link;
    return SystemPortDevice(port);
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

std::vector<int> PortNames::LinkedPorts() const
{
    std::vector<int> linked;
    for (int port = 1; port <= kHighestPort; ++port) {
        std::error_code error;
        // exists follows the link, unlike symlink_status in DevicePath: a dangling link is left
        // out here, yet still holds its number there.
        if (fs::exists(PathFromUtf8(LinkPath(port)), error))
            linked.push_back(port);
    }
    return linked;
}

std::string PortNames::LinkPath(int port) const
{
    return settingsFolder_ + "ports/COM" + std::to_string(port);
}

} // namespace kvw
