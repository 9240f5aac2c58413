#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvw {

// COM numbers as the record file keeps them, mapped to devices. A link ports/COMn in the
// settings folder wins (n 1 to 255), so an adapter can be pinned by its /dev/serial/by-id name
// and a test can put a pseudo-terminal there; otherwise the system names the device: on Linux
// COM1-16 are /dev/ttyUSB0-15, COM17-24 /dev/ttyACM0-7 and COM25-32 /dev/ttyS0-7, on Windows
// COM n is \\.\COMn.
class PortNames {
public:
    static constexpr int kHighestPort = 255;

    // Only these numbers name a port: any other opens none, never the port of its low byte.
    static constexpr bool IsComNumber(int number) { return number >= 1 && number <= kHighestPort; }

    // settingsFolder ends in '/'.
    explicit PortNames(std::string settingsFolder)
        : settingsFolder_(std::move(settingsFolder))
    {
    }

    // The device that COM port opens; nullopt for a number that names none.
    std::optional<std::string> DevicePath(int port) const;

    // The COM number that opens devicePath, the lowest when several do.
    std::optional<int> PortOf(const std::string& devicePath) const;

    // The COM numbers whose ports/COMn link names a device that is there, in number order.
    std::vector<int> LinkedPorts() const;

private:
    std::string LinkPath(int port) const;

    std::string settingsFolder_;
};

} // namespace kvw
