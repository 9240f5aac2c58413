#pragma once

#include <string>
#include <vector>

#include "gang/StationPort.h"
#include "platform/SerialDevices.h"

namespace kvw {

class PortNames;

// A port that is asked whether a Writer answers there, with the device it opens.
struct AskedPort {
    StationPort port;
    std::string device;

    bool operator==(const AskedPort&) const = default;
};

// Where a search for Writers looks, and what it leaves alone.
struct WriterPorts {
    std::vector<AskedPort> asked; // the Writer's own PL-2303 adapters first
    std::vector<std::string> leftAlone; // devices that are asked only when named

    // "looked for Writers on COM1 (/dev/ttyUSB0), ...; left alone unless named: /dev/ttyS0".
    std::string Description() const;
};

// The ports where a Writer can be: the settings folder's ports/COMn links, and the USB serial
// adapters among devices (ttyUSB, ttyACM, or any with a /dev/serial/by-id name). On-board UARTs
// (ttyS) and every other device are left alone: what answers there is not known, and a byte sent
// to it may do harm; --port names them.
WriterPorts WhereWritersCanBe(const PortNames& names, const std::vector<SerialDevice>& devices);

} // namespace kvw
