#pragma once

#include <string>
#include <vector>

namespace kvw {

// A serial device of this machine as the system describes it; the USB fields are empty for a
// device that is not on USB.
struct SerialDevice {
    std::string path; // /dev/ttyUSB0
    std::string byIdPath; // its /dev/serial/by-id name, when it has one
    std::string description; // the manufacturer and product, or the driver
    std::string usbId; // vendor:product in hexadecimal, 067b:2303
    std::string serialNumber;
};

// The serial devices present, in the order of their paths.
std::vector<SerialDevice> ListSerialDevices();

} // namespace kvw
