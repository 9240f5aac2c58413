#pragma once

#include <string>

#include "platform/SerialPort.h"

namespace kvw {

// What stands between the user and a USB-serial adapter on Linux: the kernel's PL-2303 driver
// and the permission to open the serial devices. The one place where the program explains a
// port: "Setup Usb" tells the user about both, and the desktop program and the command line say
// with it why a port would not open.
struct UsbAccess {
    bool driverPresent = false;
    bool usbSerialDriverLoaded = false; // any USB serial driver: the PL-2303's or another adapter's
    std::string deviceGroup = "dialout"; // the group that owns the serial devices
    bool inDeviceGroup = false; // the user may open them (root always may)

    // Looks at the running system.
    static UsbAccess Probe();

    // The message "Setup Usb" shows.
    std::string Advice() const;

    // Why the port at devicePath would not open, with what to do about it where that is known:
    // "permission denied: ...". Empty for an open port.
    std::string Refusal(PortOpenStatus status, const std::string& devicePath = {}) const;

    // What gives this account the Writer's adapter: the udev rule when the devices are root's or
    // no group is meant for them, else joining their group.
    std::string PermissionAdvice() const;
};

} // namespace kvw
