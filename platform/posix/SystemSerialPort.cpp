#include "platform/SystemSerialPort.h"

#include <array>

#include "platform/posix/DescriptorWait.h"
#include "platform/posix/PosixSerialPort.h"

namespace kvw {

namespace {

struct DeviceRange {
    int firstPort;
    int count;
    const char* devicePrefix;
};

// Linux has no COM numbers: the USB adapters come first, as they are what the Writer hangs on.
constexpr std::array<DeviceRange, 3> kDeviceRanges { {
    { 1, 16, "/dev/ttyUSB" },
    { 17, 8, "/dev/ttyACM" },
    { 25, 8, "/dev/ttyS" },
} };

} // namespace

std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock& clock)
{
    return std::make_unique<PosixSerialPort>(clock, SystemDescriptorWait());
}

std::optional<std::string> SystemPortDevice(int port)
{
    for (const auto& range : kDeviceRanges) {
        int index = port - range.firstPort;
        if (index >= 0 && index < range.count)
            return range.devicePrefix + std::to_string(index);
    }
    return std::nullopt;
}

} // namespace kvw
