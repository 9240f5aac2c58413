/*
 * Checks the Windows platform layer without a serial device: how port numbers and system errors
 * are mapped, what a port that did not open answers, and how command lines and file names pass
 * between UTF-8 and the system's wide characters. The tests that touch files do so in a temporary
 * folder of their own.
 */
#include "platform/win32/Win32SerialPort.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "platform/LockedFile.h"
#include "platform/PortNames.h"
#include "platform/SystemClock.h"
#include "platform/SystemSerialPort.h"
#include "platform/UsbAccess.h"
#include "platform/WholeFile.h"
#include "platform/win32/CommandLine.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

TEST(Win32SerialPortTest, ComNumbersAreTheSystemsOwn)
{
    test::TempFolder folder;
    PortNames names(folder.path());
    EXPECT_EQ(names.DevicePath(1), "\\\\.\\COM1");
    EXPECT_EQ(names.DevicePath(40), "\\\\.\\COM40") << "two digits need the \\\\.\\ form";
    EXPECT_EQ(names.DevicePath(255), "\\\\.\\COM255");
    // Port numbers start at 1, so 0 has no path.
    EXPECT_EQ(names.DevicePath(0), std::nullopt);
    EXPECT_EQ(names.PortOf("\\\\.\\COM7"), 7);
}

TEST(Win32SerialPortTest, TellsTheCausesAUserCanActOn)
{
    struct Case {
        DWORD error;
        PortOpenStatus status;
        const char* intent;
    };
    const Case cases[] = {
        { ERROR_FILE_NOT_FOUND, PortOpenStatus::NoDevice, "no such COM port" },
        { ERROR_PATH_NOT_FOUND, PortOpenStatus::NoDevice, "no such device path" },
        { ERROR_ACCESS_DENIED, PortOpenStatus::Busy, "another program holds the port" },
        { ERROR_SHARING_VIOLATION, PortOpenStatus::Busy, "another program holds the device" },
        { ERROR_GEN_FAILURE, PortOpenStatus::Failed, "the driver failed" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenStatusFromWin32Error(c.error), c.status) << c.intent;
}

TEST(Win32SerialPortTest, AbsentPortAndPlainFileDoNotOpen)
{
    test::TempFolder folder;
    folder.Write("not-a-port", "x");
    SystemClock clock;
    Win32SerialPort port(clock);
    // The test counts on the machine having no COM231.
    EXPECT_EQ(port.Open("\\\\.\\COM231"), PortOpenStatus::NoDevice);
    EXPECT_EQ(port.Open(folder.File("not-a-port")), PortOpenStatus::Failed) << "a file has no line settings";
    std::array<uint8_t, 1> byte {};
    // Both failed opens leave the port closed. Read then answers nullopt, which keeps a port that
    // is not there apart from a silent line, where it answers 0.
    EXPECT_EQ(port.Read(byte), std::nullopt);
    EXPECT_EQ(port.Write(byte), std::nullopt);
    EXPECT_EQ(port.WaitForData(10), PortWait::Gone);
    EXPECT_FALSE(port.SetBitRate(115200));
}

TEST(Win32UsbAccessTest, GivesNoGroupAdviceAsWindowsHasNoDeviceGroup)
{
    UsbAccess access = UsbAccess::Probe();
    // With no group to join, the probe reports membership, and the refusal stays the bare reason.
    EXPECT_TRUE(access.inDeviceGroup);
    EXPECT_EQ(access.Refusal(PortOpenStatus::PermissionDenied), "permission denied");
    EXPECT_EQ(access.Advice().find("usermod"), std::string::npos);
    EXPECT_NE(access.Advice().find("Device Manager"), std::string::npos);
}

TEST(Win32CommandLineTest, SplitsLikeTheSystemAndKeepsEveryCharacter)
{
    // The program's own name is left out, and the quotes keep the space inside the second
    // argument. U+00E9 comes out as the two bytes C3 A9.
    std::vector<std::string> args = ArgumentsFromCommandLine(
        L"\"C:\\Program Files\\kvw7310-cli.exe\" --open \"caf\u00E9 fw.hex\" \u6E2C\u8A66.bin \"\"");
    std::vector<std::string> expected { "--open", "caf\xC3\xA9 fw.hex", "\xE6\xB8\xAC\xE8\xA9\xA6.bin", "" };
    EXPECT_EQ(args, expected);
}

TEST(Win32FileNameTest, ANameThatIsNotUtf8OpensNothing)
{
    test::TempFolder folder;
    // In UTF-8 the byte E9 opens a sequence of three, which '.' cannot continue. The three calls
    // must fail rather than reach a file under some other name.
    const std::string latin1 = folder.File("caf\xE9.bin"); // Latin-1, not UTF-8
    LockedFile file;
    EXPECT_EQ(file.Open(latin1), LockedFile::OpenStatus::Failed);
    EXPECT_FALSE(ReplaceWholeFile(latin1, "x"));
    EXPECT_EQ(ReadWholeFile(latin1), std::nullopt);
}

} // namespace
} // namespace kvw
