#include "platform/UsbAccess.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

// The desktop program's status bar and the command line's stderr both say this.
TEST(UsbAccess, RefusalSaysWhyAndWhatToDo)
{
    struct Case {
        const char* intent;
        UsbAccess access;
        PortOpenStatus status;
        const char* refusal;
    } cases[] = {
        { "an open port needs nothing", { .driverPresent = true }, PortOpenStatus::Open, "" },
        { "no device with the driver loaded", { .driverPresent = true }, PortOpenStatus::NoDevice, "no such device" },
        { "no device, no driver", { .driverPresent = false }, PortOpenStatus::NoDevice,
            "no such device (the PL-2303 USB-serial driver is not loaded)" },
        { "outside the device's group", { .deviceGroup = "uucp", .inDeviceGroup = false },
            PortOpenStatus::PermissionDenied,
            "permission denied: this account is not in the group uucp (sudo usermod -aG uucp $USER, then log in "
            "again)" },
        { "in the group and still refused", { .inDeviceGroup = true }, PortOpenStatus::PermissionDenied,
            "permission denied" },
        { "busy", {}, PortOpenStatus::Busy, "in use by another program" },
        { "anything else", {}, PortOpenStatus::Failed, "the device refused to open" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.access.Refusal(c.status), c.refusal) << c.intent;
}

} // namespace
} // namespace kvw
