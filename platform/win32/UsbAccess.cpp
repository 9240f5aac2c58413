#include "platform/UsbAccess.h"

#include <windows.h>

namespace kvw {
namespace {

// The services the PL-2303 driver installs, 32-bit and 64-bit.
bool DriverInstalled()
{
    for (const wchar_t* service :
        { L"SYSTEM\\CurrentControlSet\\Services\\Ser2pl64", L"SYSTEM\\CurrentControlSet\\Services\\Ser2pl" }) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, service, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            ::RegCloseKey(key);
            return true;
        }
    }
    return false;
}

} // namespace

// Windows has no device group: any account may open a COM port that no program holds.
UsbAccess UsbAccess::Probe()
{
    UsbAccess access;
    access.driverPresent = DriverInstalled();
    access.deviceGroup.clear();
    access.inDeviceGroup = true;
    return access;
}

std::string UsbAccess::Advice() const
{
    std::string text = driverPresent
        ? "The PL-2303 USB-serial driver is installed. Plug in the adapter: the Device Manager lists it "
          "under Ports (COM & LPT) with its COM number; choose that number in the COM port menu.\n\n"
        : "The PL-2303 USB-serial driver is not installed. Install the driver of the adapter's maker, then "
          "plug in the adapter: the Device Manager lists it under Ports (COM & LPT) with its COM number.\n\n";
    text += "The COM number of an adapter can be changed in its Port Settings, Advanced, in the Device "
            "Manager.";
    return text;
}

} // namespace kvw
