/*
 * Checks which serial ports a search for writers would try, in what order, and which it leaves
 * alone. Each test builds a temporary folder, with or without links under ports/, and passes a
 * made-up device list, so the result does not depend on the machine's hardware. The lists of ports
 * and the sentence describing them are both compared in full.
 */
#include "gang/WriterPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/PortNames.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

// Pairs a port known by its COM number with the device behind it. Named, below, is for a device
// without a number, where the path fills both places.
AskedPort AskedCom(int number, const std::string& device)
{
    return { StationPort { .comNumber = number }, device };
}

AskedPort Named(const std::string& device)
{
    return { StationPort { .devicePath = device }, device };
}

// The machine's serial devices as the system lists them, beside two ports/ links: COM3 pins the
// Writer's PL-2303 adapter, COM5 a terminal the system does not list.
TEST(WriterPortsTest, OnlyLinksAndUsbAdaptersAreAskedTheWritersAdapterFirst)
{
    test::TempFolder folder;
    folder.Write("writer-tty", "");
    folder.Write("other-tty", "");
    fs::create_directories(folder.File("ports"));
    fs::create_symlink(folder.File("writer-tty"), folder.File("ports/COM3"));
    fs::create_symlink(folder.File("other-tty"), folder.File("ports/COM5"));
    // The target of this link is never created. COM6 must therefore be absent from the ports
    // asked.
    fs::create_symlink(folder.File("unplugged"), folder.File("ports/COM6"));
    // The writer's adapter comes late in this list and twice more under other names, so the
    // expected order cannot arise from simply keeping the input order.
    const std::vector<SerialDevice> devices {
        { .path = "/dev/rfcomm0", .description = "rfcomm" },
        { .path = "/dev/ttyACM0", .description = "Arduino", .usbId = "2341:0043" },
        { .path = "/dev/ttyAMA0", .byIdPath = "/dev/serial/by-id/usb-Vendor_Bridge-if00", .usbId = "1a86:7523" },
        { .path = "/dev/ttyS0", .description = "serial8250" },
        { .path = "/dev/ttyS1", .description = "serial8250" },
        { .path = "/dev/ttyUSB0", .description = "FTDI FT232R", .usbId = "0403:6001" },
        { .path = "/dev/ttyUSB20", .description = "Prolific PL2303", .usbId = "067b:2303" },
        { .path = "/dev/ttyUSB3", .description = "Prolific PL2303", .usbId = "067b:2303" },
        { .path = folder.File("writer-tty"), .description = "Prolific PL2303", .usbId = "067b:2303" },
    };
    WriterPorts ports = WhereWritersCanBe(PortNames(folder.path()), devices);
    // The three devices with the id 067b:2303 lead, then the linked COM5, then the other adapters.
    // The file behind COM3 is both linked and listed, yet appears once. ttyUSB0 is COM1 and
    // ttyUSB3 is COM4, one above the suffix, while ttyACM0 is COM17; ttyUSB20 would come to 21 by
    // that count and so goes by its path.
    EXPECT_EQ(ports.asked,
        (std::vector<AskedPort> {
            AskedCom(3, folder.File("writer-tty")), AskedCom(4, "/dev/ttyUSB3"),
            Named("/dev/ttyUSB20"), // past the numbers the system gives USB adapters
            AskedCom(5, folder.File("other-tty")), AskedCom(1, "/dev/ttyUSB0"), AskedCom(17, "/dev/ttyACM0"),
            Named("/dev/ttyAMA0"), // a USB adapter by its by-id name
        }));
    EXPECT_EQ(ports.leftAlone, (std::vector<std::string> { "/dev/rfcomm0", "/dev/ttyS0", "/dev/ttyS1" }));
    EXPECT_EQ(ports.Description(),
        "looked for Writers on COM3 (" + folder.File("writer-tty") + "), COM4 (/dev/ttyUSB3), /dev/ttyUSB20, COM5 ("
            + folder.File("other-tty")
            + "), COM1 (/dev/ttyUSB0), COM17 (/dev/ttyACM0), /dev/ttyAMA0; left alone unless named: /dev/rfcomm0 "
              "/dev/ttyS0 /dev/ttyS1");
}

TEST(WriterPortsTest, AMachineWithOnlyOnBoardPortsAsksNone)
{
    test::TempFolder folder;
    // The folder has no links and the device has neither a USB id nor a by-id path, so nothing
    // qualifies. The description must still read as a sentence with an empty list.
    WriterPorts ports = WhereWritersCanBe(PortNames(folder.path()), { { .path = "/dev/ttyS0" } });
    EXPECT_TRUE(ports.asked.empty());
    EXPECT_EQ(ports.Description(), "looked for Writers on no port; left alone unless named: /dev/ttyS0");
}

} // namespace
} // namespace kvw
