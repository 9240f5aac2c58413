#include "platform/UsbAccess.h"

namespace kvw {

std::string UsbAccess::Refusal(PortOpenStatus status) const
{
    switch (status) {
    case PortOpenStatus::Open:
        return "";
    case PortOpenStatus::NoDevice:
        return driverPresent ? "no such device" : "no such device (the PL-2303 USB-serial driver is not loaded)";
    case PortOpenStatus::PermissionDenied:
        if (inDeviceGroup)
            return "permission denied";
        return "permission denied: this account is not in the group " + deviceGroup + " (sudo usermod -aG "
            + deviceGroup + " $USER, then log in again)";
    case PortOpenStatus::Busy:
        return "in use by another program";
    case PortOpenStatus::NotAComNumber:
        return "the number is outside the COM numbers 1 to 255";
    case PortOpenStatus::Failed:
        break;
    }
    return "the device refused to open";
}

} // namespace kvw
