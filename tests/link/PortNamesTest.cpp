/*
 * Checks how COM numbers map to Linux devices and back. Without links a fixed table applies: 1 to
 * 16 are ttyUSB, 17 to 24 ttyACM and 25 to 32 ttyS. A link named COMn in the ports folder replaces
 * the table's entry for that number.
 */
#include "platform/PortNames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

TEST(PortNames, NumbersTheUsualDevicesWithoutLinks)
{
    struct Case {
        int port;
        std::optional<std::string> device;
        const char* intent;
    };
    // The first and last number of each range are tested, where an offset is easily wrong by one.
    // Within a range the device number is the port less the first port: 20 - 17 = 3 gives ttyACM3.
    const Case cases[] = {
        { .port = 1, .device = "/dev/ttyUSB0", .intent = "first USB adapter" },
        { .port = 16, .device = "/dev/ttyUSB15", .intent = "last USB adapter" },
        { .port = 17, .device = "/dev/ttyACM0", .intent = "first modem-class device" },
        { .port = 24, .device = "/dev/ttyACM7", .intent = "last modem-class device" },
        { .port = 25, .device = "/dev/ttyS0", .intent = "first built-in port" },
        { .port = 32, .device = "/dev/ttyS7", .intent = "last built-in port" },
        { .port = 33, .device = std::nullopt, .intent = "past the table" },
        { .port = 0, .device = std::nullopt, .intent = "COM0 names nothing" },
        { .port = 256, .device = std::nullopt, .intent = "not a COM number" },
        { .port = -1, .device = std::nullopt, .intent = "negative" },
    };
    test::TempFolder folder;
    PortNames names(folder.path());
    for (const auto& c : cases) {
        EXPECT_EQ(names.DevicePath(c.port), c.device) << c.intent;
        // The way back is asked only where there is a device to ask about.
        if (c.device) {
            EXPECT_EQ(names.PortOf(*c.device), c.port) << c.intent;
        }
    }
    // Counting on from ttyUSB15 would give 17, but that number belongs to ttyACM0, so this device
    // has none.
    EXPECT_EQ(names.PortOf("/dev/ttyUSB16"), std::nullopt);
}

TEST(PortNames, ALinkInThePortsFolderWinsForAnyNumber)
{
    test::TempFolder folder;
    folder.Write("adapter", "");
    fs::create_directories(folder.File("ports"));
    fs::create_symlink(folder.File("adapter"), folder.File("ports/COM1"));
    fs::create_symlink(folder.File("adapter"), folder.File("ports/COM200"));
    // The target does not exist, which a symbolic link permits. It stands for an adapter that is
    // unplugged.
    fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM2"));
    PortNames names(folder.path());

    // The path of the link is returned, not that of its target.
    EXPECT_EQ(names.DevicePath(1), folder.File("ports/COM1"));
    EXPECT_EQ(names.DevicePath(200), folder.File("ports/COM200"));
    EXPECT_EQ(names.DevicePath(2), folder.File("ports/COM2")) << "a pinned adapter that is gone is not ttyUSB1";
    EXPECT_EQ(names.DevicePath(3), "/dev/ttyUSB2");

    // Going back, the link is followed: COM1 and COM200 both lead to the adapter, and 1 is the
    // lower.
    EXPECT_EQ(names.PortOf(folder.File("adapter")), 1) << "the lowest of the numbers that open it";
    EXPECT_EQ(names.PortOf("/dev/ttyUSB0"), std::nullopt) << "COM1 opens the linked device instead";
    EXPECT_EQ(names.PortOf("/dev/ttyUSB2"), 3);
}

} // namespace
} // namespace kvw
