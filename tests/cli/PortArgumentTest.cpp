/*
 * Checks how the text given to --port becomes either a COM number or a device path, first through
 * the parser alone and then through whole command runs against a simulated writer. Those runs
 * share the fixture's folder, in which ports/COM1 links to the simulator's terminal. The record
 * file is written before a run and read back after it, which shows the port number that the run
 * stored.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "document/RecordFile.h"
#include "document/SysDoc.h"
#include "gang/PortChoice.h"
#include "tests/cli/CliRunFixture.h"

namespace kvw {
namespace {

using test::CliRunResult;

TEST(PortChoice, TakesACOMNumberOrADevicePath)
{
    const struct {
        const char* text;
        std::optional<int32_t> number;
        const char* path;
        bool valid;
    } cases[] = {
        { "3", 3, "", true },
        { "COM12", 12, "", true },
        { "com4", 4, "", true },
        { "/dev/ttyUSB0", std::nullopt, "/dev/ttyUSB0", true },
        { "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0", std::nullopt,
            "/dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0", true },
        { "COM", std::nullopt, "", false },
        { "COMx", std::nullopt, "", false },
        { "3a", std::nullopt, "", false },
        { "ttyUSB0", std::nullopt, "", false }, // a device is named by its whole path
        { "", std::nullopt, "", false },
    };
    for (const auto& c : cases) {
        auto spec = ParsePortChoice(c.text);
        // A mismatch here ends the whole test, so the skip below is reached only by rows that are
        // meant to be refused and have no fields to compare.
        ASSERT_EQ(spec.has_value(), c.valid) << c.text;
        if (!spec)
            continue;
        EXPECT_EQ(spec->comNumber, c.number) << c.text;
        EXPECT_EQ(spec->devicePath, c.path) << c.text;
    }
}

class PortArgumentTest : public test::CliRunFixture { };

TEST_F(PortArgumentTest, ADevicePathOpensThatDevice)
{
    // The link is COM1, so the record keeps COM1; the terminal itself has no COM number and is
    // opened as named, the record keeping the port it had.
    const struct {
        std::string port;
        int32_t recorded;
    } cases[] = {
        { folder.File("ports/COM1"), 1 },
        { "com1", 1 },
        { sim->slavePath(), 9 },
    };
    for (const auto& c : cases) {
        // Port 9 is written afresh for each case, so no case sees what the one before it stored. A
        // 1 read back means that the run replaced the number; a 9 means that it left the record's
        // port alone.
        folder.Write(kRecordFileName, FormatRecord(RecordItems { .comPort = 9 }));
        CliRunResult run = RunCommand(cli::RunHeadless, { "--port", c.port, "--chip", "KV16A08", "erase" });
        EXPECT_EQ(run.status, cli::kExitOk) << c.port << ": " << run.err;
        EXPECT_EQ(run.out, "ERASE...\nChip Erase =>PASS\n") << c.port;
        EXPECT_EQ(ParseRecord(folder.Read(kRecordFileName)).items.comPort, c.recorded) << c.port;
    }
}

TEST_F(PortArgumentTest, PortsListsALinkedWriterUnderItsCOMNumber)
{
    CliRunResult run = RunCommand(cli::RunPorts, {});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the heading comes first.
    EXPECT_EQ(run.out.rfind("COM\tDEVICE\tBY-ID\tDESCRIPTION\tUSB-ID\tSERIAL\n", 0), 0u) << run.out;
    const std::string row = "COM1\t" + sim->slavePath() + "\t-\tlinked as " + folder.File("ports/COM1") + "\t-\t-\n";
    EXPECT_NE(run.out.find(row), std::string::npos) << run.out;
    EXPECT_EQ(RunCommand(cli::RunPorts, { "--bogus" }).status, cli::kExitUsage);
}

} // namespace
} // namespace kvw
