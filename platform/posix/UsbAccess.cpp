/*
 * Finds out whether this account can reach a serial adapter on Linux, and puts the answer into
 * words. Probe looks for the driver under /sys, then takes the group from a device that exists or,
 * failing that, from the group name the object starts with, and checks the account against it.
 * Advice only words the stored fields, so it tells the state as it was when they were filled.
 */
#include "platform/UsbAccess.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace kvw {
namespace {

bool Exists(const char* path)
{
    struct stat info { };
    return stat(path, &info) == 0;
}

// The group of the first serial device present; none when there is no device to look at.
std::optional<gid_t> SerialDeviceGroup()
{
    // The first device found decides: with ttyUSB0 absent and ttyACM0 present, the group of
    // ttyACM0 is returned and ttyS0 is not asked.
    for (const char* device : { "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0" }) {
        struct stat info { };
        if (stat(device, &info) == 0)
            return info.st_gid;
    }
    return std::nullopt;
}

bool UserIsInGroup(gid_t group)
{
    // The effective group is compared by itself, as POSIX leaves open whether getgroups lists it.
    if (geteuid() == 0 || getegid() == group)
        return true;
    // A size of 0 only asks for the number of groups; the second call fetches them.
    int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
    count = getgroups(static_cast<int>(groups.size()), groups.data());
    return count > 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

std::optional<gid_t> GroupNamed(const std::string& name)
{
    const group* entry = getgrnam(name.c_str());
    if (!entry)
        return std::nullopt;
    return entry->gr_gid;
}

} // namespace

UsbAccess UsbAccess::Probe()
{
    UsbAccess access;
    access.driverPresent = Exists("/sys/module/pl2303") || Exists("/sys/bus/usb-serial/drivers/pl2303");
    access.usbSerialDriverLoaded = access.driverPresent || Exists("/sys/bus/usb-serial/drivers");
    auto group = SerialDeviceGroup();
    if (group) {
        if (const struct group* entry = getgrgid(*group))
            access.deviceGroup = entry->gr_name;
    } else {
        // If the system has no group of that name either, group stays empty and only root counts
        // as a member.
        group = GroupNamed(access.deviceGroup);
    }
    access.inDeviceGroup = geteuid() == 0 || (group && UserIsInGroup(*group));
    return access;
}

std::string UsbAccess::Advice() const
{
    std::string text = driverPresent
        ? "The PL-2303 USB-serial driver is loaded. Plug in the adapter: it appears as /dev/ttyUSB0, "
          "which this program calls COM1 (ttyUSB1 is COM2, and so on).\n\n"
        : "The PL-2303 USB-serial driver is not loaded. It is part of the Linux kernel: plug in the "
          "adapter, or load the driver with \"sudo modprobe pl2303\".\n\n";
    text += inDeviceGroup ? "Your account may open the serial devices (group " + deviceGroup + ").\n\n"
                          : "Your account may not open the serial devices: " + PermissionAdvice() + ".\n\n";
    text += "To give an adapter a fixed COM number, link its /dev/serial/by-id name as ports/COMn in the "
            "program's folder.";
    return text;
}

} // namespace kvw
