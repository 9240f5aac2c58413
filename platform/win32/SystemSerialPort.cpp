#include "platform/SystemSerialPort.h"

#include "platform/win32/Win32SerialPort.h"

namespace kvw {

// The driver times a Windows port's waits, so the clock is not needed.
std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock&)
{
    return std::make_unique<Win32SerialPort>();
}

// COM n is the system's own COM n; the \\.\ form reaches COM10 and above too.
std::optional<std::string> SystemPortDevice(int port)
{
    if (port < 1)
        return std::nullopt;
    return "\\\\.\\COM" + std::to_string(port);
}

} // namespace kvw
