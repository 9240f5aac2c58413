#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/SerialPort.h"

namespace kvw {

class Clock;

// The serial ports of the system the program is built for.

// The port class that opens them; its waits are timed by clock.
std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock& clock);

// The device the system itself calls COM port n; nullopt when it has none of that number.
std::optional<std::string> SystemPortDevice(int port);

} // namespace kvw
