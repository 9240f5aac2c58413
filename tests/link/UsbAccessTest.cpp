/*
 * Checks the text UsbAccess::Refusal gives for each way an open can end. A row sets the facts
 * known about the system, the open status and the device path, and the loop compares the whole
 * text, so a change of wording has to be made here too.
 */
#include "platform/UsbAccess.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// The desktop program's status bar and the command line's stderr both say this.
TEST(UsbAccess, RefusalSaysWhyAndWhatToDo)
{
    // Expected both for a device of group root and for an empty group name.
    const std::string rule = "permission denied: the udev rule 60-kvw7310.rules of the kvw7310-cli package gives "
                             "the Writer's adapter to the user at the seat (uaccess): install the package, then "
                             "plug the adapter in again";
    struct Case {
        const char* intent;
        // Fields a row leaves out keep the defaults of UsbAccess.
        UsbAccess access;
        PortOpenStatus status;
        std::string refusal;
        // Rows that name no device get this path. It matters for the driver hint: with the same
        // empty UsbAccess and NoDevice, /dev/ttyUSB0 earns the hint, while /dev/ttyS3 gets the
        // bare "no such device".
        std::string device = "/dev/ttyUSB0";
    } cases[] = {
        { "an open port needs nothing", { .driverPresent = true }, PortOpenStatus::Open, "" },
        { "no adapter with a USB serial driver loaded", { .usbSerialDriverLoaded = true }, PortOpenStatus::NoDevice,
            "no such device" },
        { "no adapter, no USB serial driver", {}, PortOpenStatus::NoDevice,
            "no such device (no USB serial driver is loaded: plug the adapter in, or load the PL-2303's with sudo "
            "modprobe pl2303)" },
        { "no built-in port: no driver to blame", {}, PortOpenStatus::NoDevice, "no such device", "/dev/ttyS3" },
        { "no link of that name: no driver to blame", {}, PortOpenStatus::NoDevice, "no such device",
            "/dev/serial/by-id/usb-gone" },
        { "outside the device's group", { .deviceGroup = "uucp", .inDeviceGroup = false },
            PortOpenStatus::PermissionDenied,
            "permission denied: this account is not in the group uucp (sudo usermod -aG uucp $USER, then log in "
            "again)" },
        { "a device of group root: the udev rule, never joining root", { .deviceGroup = "root" },
            PortOpenStatus::PermissionDenied, rule },
        { "no group meant for the device: the udev rule", { .deviceGroup = "" }, PortOpenStatus::PermissionDenied,
            rule },
        { "in the group and still refused", { .inDeviceGroup = true }, PortOpenStatus::PermissionDenied,
            "permission denied" },
        { "busy", {}, PortOpenStatus::Busy, "another program has the device open" },
        { "anything else", {}, PortOpenStatus::Failed, "the device refused to open" },
    };
    // A mismatch does not end the loop, so one run shows every row that went wrong, by its intent.
    for (const Case& c : cases)
        EXPECT_EQ(c.access.Refusal(c.status, c.device), c.refusal) << c.intent;
}

} // namespace
} // namespace kvw
