#include "platform/SystemSerialPort.h"

#include "platform/win32/Win32SerialPort.h"

namespace kvw {

std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock& clock)
{
    return std::make_unique<Win32SerialPort>(clock);
}

// COM n is the system's own COM n; the \\.\ form reaches COM10 and above too.
std::optional<std::string> SystemPortDevice(int port)
{
    if (port < 1)
        return std::nullopt;
    return "\\\\.\\COM" + std::to_string(port);
}

} // namespace kvw
