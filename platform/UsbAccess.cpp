/*
 * Puts into words why a port would not open, from the open status and the facts held about driver
 * and group. Refusal picks the reason and adds PermissionAdvice where permission was denied to an
 * account outside the group.
 */
#include "platform/UsbAccess.h"

namespace kvw {

std::string UsbAccess::PermissionAdvice() const
{
    // With no group to join, or only root's, the advice is the udev rule; a group such as dialout
    // gets the usermod command.
    if (deviceGroup.empty() || deviceGroup == "root")
        return "the udev rule 60-kvw7310.rules of the kvw7310-cli package gives the Writer's adapter to the "
               "user at the seat (uaccess): install the package, then plug the adapter in again";
    return "this account is not in the group " + deviceGroup + " (sudo usermod -aG " + deviceGroup
        + " $USER, then log in again)";
}

std::string UsbAccess::Refusal(PortOpenStatus status, const std::string& devicePath) const
{
    switch (status) {
    case PortOpenStatus::Open:
        return "";
    case PortOpenStatus::NoDevice:
        // Only an adapter's device comes and goes with its driver.
        if (devicePath.starts_with("/dev/ttyUSB") && !usbSerialDriverLoaded)
            return "no such device (no USB serial driver is loaded: plug the adapter in, or load the PL-2303's "
                   "with sudo modprobe pl2303)";
        return "no such device";
    case PortOpenStatus::PermissionDenied:
        // Advice to join the group would not help an account already in it.
        if (inDeviceGroup)
            return "permission denied";
        return "permission denied: " + PermissionAdvice();
    case PortOpenStatus::Busy:
        return "another program has the device open";
    case PortOpenStatus::NotAComNumber:
        return "the number is outside the COM numbers 1 to 255";
    case PortOpenStatus::Failed:
        break;
    }
    return "the device refused to open";
}

} // namespace kvw
