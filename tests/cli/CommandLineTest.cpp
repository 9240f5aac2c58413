/*
 * Checks the first of two steps in reading the command line: ReadCommandLine turns the words as
 * typed into long options, with a value as a word of its own, and picks out the command. The last
 * test hands its result to ParseHeadlessOptions to show that the two steps agree. Both return a
 * variant that holds either the result or the text of a problem.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/HeadlessOptions.h"

namespace kvw::cli {
namespace {

// The words that count as a command here. Others, such as erase or connect, stay in args in their
// order and leave command empty. --version is in the list too, so it comes back as the command and
// not as an option.
constexpr std::string_view kNames[] = { "catalog", "info", "convert", "hex2bin", "report", "--version" };

// Options and their values move ahead of the operands: convert in.elf out.bin --base=0x8000000
// gives --base 0x8000000 in.elf out.bin. A -- is kept just where an operand begins with a dash,
// since the next parser would otherwise take that operand for an option.
TEST(CommandLineTest, SpellsTheOptionsOutAndFindsTheCommandAnywhere)
{
    // topic is filled when help is asked for a word outside kNames: "help info" gives the command
    // info and no topic, while "help connect" gives no command and the topic connect.
    struct Case {
        const char* intent;
        std::vector<std::string> words;
        std::string command;
        std::vector<std::string> args;
        bool help = false;
        std::string topic;
    } cases[] = {
        { "options before the command", { "--folder", "D", "report" }, "report", { "--folder", "D" } },
        { "options after the command", { "report", "--folder", "D" }, "report", { "--folder", "D" } },
        { "a value that is a command's name stays a value", { "--chip", "info", "catalog" }, "catalog",
            { "--chip", "info" } },
        { "--opt=value", { "--port=1", "connect" }, "", { "--port", "1", "connect" } },
        { "every valued option, --base too", { "convert", "in.elf", "out.bin", "--base=0x8000000" }, "convert",
            { "--base", "0x8000000", "in.elf", "out.bin" } },
        { "an empty value after =", { "--store=", "connect" }, "", { "--store", "", "connect" } },
        { "short aliases", { "-p", "3", "-c", "KV16A08", "-q", "erase" }, "",
            { "--port", "3", "--chip", "KV16A08", "--quiet", "erase" } },
        { "a value attached to a short option", { "-p3", "erase" }, "", { "--port", "3", "erase" } },
        { "bundled flags, -vv twice", { "-qvv", "erase" }, "", { "--quiet", "--verbose", "--verbose", "erase" } },
        { "a bundle ends in an option with its value", { "-qc", "KV16A08", "erase" }, "",
            { "--quiet", "--chip", "KV16A08", "erase" } },
        { "-- ends the options; a dash operand goes behind a -- of its own",
            { "hex2bin", "--fill", "00", "--", "-in.hex", "out.bin" }, "hex2bin",
            { "--fill", "00", "--", "-in.hex", "out.bin" } },
        { "a missing value is left to the command's parser", { "catalog", "-p" }, "catalog", { "--port" } },
        { "-- before plain operands leaves no --", { "--", "info", "KV16A08" }, "info", { "KV16A08" } },
        { "-V alone is --version", { "-V" }, "--version", {} },
        { "--version with the folder after it", { "--version", "--folder", "D" }, "--version", { "--folder", "D" } },
        { "COMMAND --help", { "report", "--help" }, "report", {}, true },
        { "help COMMAND", { "help", "info" }, "info", {}, true },
        { "-h alone", { "-h" }, "", {}, true },
        { "help of the run without windows", { "help", "connect" }, "", { "connect" }, true, "connect" },
        { "help of a name that is no command", { "--port", "3", "bogus", "--help" }, "", { "--port", "3", "bogus" },
            true, "bogus" },
        { "the commands of a run keep their order", { "erase", "-p", "1", "save", "b.bin", "program" }, "",
            { "--port", "1", "erase", "save", "b.bin", "program" } },
    };
    for (const Case& c : cases) {
        auto read = ReadCommandLine(c.words, kNames);
        // The message may call get<std::string> because it is evaluated on failure alone; with a
        // CommandLine in read the call would throw.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(read)) << c.intent << ": " << std::get<std::string>(read);
        const CommandLine& line = std::get<CommandLine>(read);
        EXPECT_EQ(line.command, c.command) << c.intent;
        EXPECT_EQ(line.args, c.args) << c.intent;
        EXPECT_EQ(line.help, c.help) << c.intent;
        EXPECT_EQ(line.topic, c.topic) << c.intent;
    }
}

TEST(CommandLineTest, RefusesWhatItCannotRead)
{
    struct Case {
        std::vector<std::string> words;
        std::string problem;
    } cases[] = {
        { { "-x" }, "unknown option -x" },
        { { "-qx" }, "unknown option -x" },
        { { "--quiet=yes", "connect" }, "--quiet takes no value" },
    };
    // In the bundle -qx the q is accepted, and the problem names the x by itself, behind a dash of
    // its own.
    for (const Case& c : cases) {
        auto read = ReadCommandLine(c.words, kNames);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.problem;
        EXPECT_EQ(std::get<std::string>(read), c.problem);
    }
}

// What the run's parser makes of the spelled-out words: -vv counts, and after -- a dash word is
// a file, not an option.
TEST(CommandLineTest, TheRunsParserReadsWhatItIsGiven)
{
    auto read = ReadCommandLine({ "-vv", "save", "--", "-image.bin" }, kNames);
    // get throws if the first step reported a problem, which fails the test.
    auto parsed = ParseHeadlessOptions(std::get<CommandLine>(read).args);
    ASSERT_TRUE(std::holds_alternative<HeadlessOptions>(parsed)) << std::get<std::string>(parsed);
    const HeadlessOptions& options = std::get<HeadlessOptions>(parsed);
    EXPECT_EQ(options.verbosity, 2);
    ASSERT_EQ(options.commands.size(), 1u);
    EXPECT_EQ(options.commands[0].argument, "-image.bin");
}

} // namespace
} // namespace kvw::cli
