/*
 * Checks how a --port text is parsed into a list of ports and what the command line then makes of
 * it. The parser is tried alone on good and bad lists, then the same kind of text goes through the
 * headless option parser, which yields either options or an error string. From the options the
 * tests read whether the run is a single one or a gang, a choice that the repeat options influence
 * as well as the number of ports.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/HeadlessOptions.h"
#include "gang/PortList.h"

namespace kvw {
namespace {

// Only the number is set and the path keeps its default; Device below does the reverse, so an
// expected port has one kind of name.
StationPort Com(int number)
{
    return StationPort { .comNumber = number };
}

StationPort Device(const std::string& path)
{
    return StationPort { .devicePath = path };
}

TEST(PortListTest, ListsRangesAndDevicePaths)
{
    struct Case {
        const char* intent;
        const char* text;
        std::vector<StationPort> ports;
    } cases[] = {
        { "one number", "3", { Com(3) } },
        { "a list with a range, in the order given", "1,3,5-8", { Com(1), Com(3), Com(5), Com(6), Com(7), Com(8) } },
        { "a range of one", "4-4", { Com(4) } },
        { "the highest number", "255", { Com(255) } },
        { "device paths", "/dev/ttyUSB0,/dev/ttyUSB1", { Device("/dev/ttyUSB0"), Device("/dev/ttyUSB1") } },
        { "a path with dashes is one port", "/dev/serial/by-id/usb-FTDI-if00",
            { Device("/dev/serial/by-id/usb-FTDI-if00") } },
        { "numbers and paths mixed", "2,/dev/ttyACM0", { Com(2), Device("/dev/ttyACM0") } },
        { "the COMn spelling, in items and ranges", "com2,COM5-COM6", { Com(2), Com(5), Com(6) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        std::optional<PortList> list = ParsePortList(c.text);
        // The list is dereferenced next, so a refused text has to stop the test here.
        ASSERT_TRUE(list);
        EXPECT_FALSE(list->all);
        EXPECT_EQ(list->ports, c.ports);
    }
    std::optional<PortList> all = ParsePortList("all");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->all);
}

TEST(PortListTest, RefusesWhatNamesNoPortOrAPortTwice)
{
    // Most rows break the list's form or range: 8-5 runs backwards, and 1- and -3 lack an end.
    // Others name a port twice: 1,2-4,3 has 3 inside the range and again alone, and 1,COM1 spells
    // the same port in two ways.
    for (const char* text :
        { "", "0", "256", "x", "1,,2", "8-5", "1-", "-3", "1-/dev/ttyS0", "1,2-4,3", "COM0", "1,COM1", "all,2" })
        EXPECT_FALSE(ParsePortList(text)) << text;
}

// Only 1 to 255 are COM numbers: no form of --port reaches another port by the number's low byte.
TEST(PortListTest, ACOMNumberOutsideOneTo255IsRefusedInEveryForm)
{
    struct Case {
        const char* text;
        // The number that has to be reported, or nothing when the text is acceptable. For a range
        // it is the end that falls outside: 256 for 250-256, but 0 for COM0-COM3.
        std::optional<int> outside;
    } cases[] = {
        { "257", 257 },
        { "0", 0 },
        { "256", 256 },
        { "COM257", 257 },
        { "-255", -255 },
        { "1,300", 300 },
        { "250-256", 256 },
        { "COM0-COM3", 0 },
        { "1-3,255", std::nullopt },
        { "/dev/serial/by-id/usb-FTDI-if00", std::nullopt },
        { "all", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ComNumberOutsideRange(c.text), c.outside);
        auto parsed = cli::ParseHeadlessOptions({ "--port", c.text, "erase" });
        // A string in the result is a refusal, so the option parser must refuse exactly the rows
        // with an outside number. 257 and -255 both have the low byte 1, and neither may pass as
        // COM1.
        ASSERT_EQ(std::holds_alternative<std::string>(parsed), c.outside.has_value());
        if (c.outside) {
            EXPECT_EQ(std::get<std::string>(parsed),
                "--port: COM" + std::to_string(*c.outside) + " is outside the COM numbers 1 to 255");
        }
    }
}

TEST(PortListTest, OnePortIsTheSingleRunAndAnythingElseTheGang)
{
    struct Case {
        const char* intent;
        std::vector<std::string> args;
        bool gang;
    } cases[] = {
        { "one COM number", { "--port", "3", "erase" }, false },
        { "no port at all", { "erase" }, false },
        { "a list", { "--port", "3,4", "erase" }, true },
        { "one COMn", { "--port", "COM3", "erase" }, false },
        { "one device path", { "--port", "/dev/ttyUSB0", "erase" }, false },
        { "two device paths", { "--port", "/dev/ttyUSB0,/dev/ttyUSB1", "erase" }, true },
        { "every Writer", { "--port", "all", "erase" }, true },
        { "one port in rounds", { "--port", "3", "--repeat", "5", "erase" }, true },
        { "one port until it fails", { "--until-fail", "erase" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        auto parsed = cli::ParseHeadlessOptions(c.args);
        // The text after the assertion is evaluated only on failure, when the result does hold a
        // string; on success that get would throw.
        ASSERT_TRUE(std::holds_alternative<cli::HeadlessOptions>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<cli::HeadlessOptions>(parsed).IsGang(), c.gang);
    }
}

TEST(PortListTest, GangRefusesTheCommandsThatChangeTheBufferAndBadRounds)
{
    // The second row starts with an allowed command, which shows that one refused command later in
    // the list is enough. The last three rows keep to erase, so there the refusal comes from the
    // rounds or the backward range.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>> {
             { "--port", "1,2", "read" },
             { "--port", "1-2", "erase", "new" },
             { "--port", "all", "save", "out.bin" },
             { "--port", "1", "--repeat", "0", "erase" },
             { "--port", "1,2", "--repeat", "x", "erase" },
             { "--port", "9-3", "erase" },
         }) {
        auto parsed = cli::ParseHeadlessOptions(args);
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << args[1] << " " << args.back();
    }
}

} // namespace
} // namespace kvw
