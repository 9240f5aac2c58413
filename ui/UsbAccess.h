#pragma once

#include <string>

namespace kvw::ui {

// What stands between the user and a USB-serial adapter: the PL-2303 driver and, on Linux, the
// permission to open the serial devices. "Setup Usb" tells the user about both.
struct UsbAccess {
    bool driverPresent = false;
    std::string deviceGroup = "dialout"; // the group that owns the serial devices
    bool inDeviceGroup = false; // the user may open them (root always may)

    // Looks at the running system.
    static UsbAccess Probe();

    // The message "Setup Usb" shows.
    std::string Advice() const;
};

} // namespace kvw::ui
