/*
 * Runs the command-line converter as a separate process and judges it by what a user would see:
 * exit status, standard error and the files left on disk. A test writes its input into a scratch
 * folder, calls Run with the arguments, then reads the output back from the same folder. The
 * statuses expected here are 0 for success, 1 for an output that can't be written, 2 for an input
 * that is missing or refused, and 64 for bad arguments.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

// The programs are built beside the test executables.
std::string ProgramFolder()
{
    // The environment variable wins, so the tests can run against programs kept in another folder.
    if (const char* binDir = std::getenv("KVW_BIN_DIR"))
        return binDir;
    // On Linux this link leads to the running test executable, whose folder is the default place
    // to look.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// kvw7310-cli hex2bin run as a whole process in a scratch folder.
class Hex2BinCommand : public testing::Test {
protected:
    struct Outcome {
        // Holds -1 when the shell did not end by a normal exit, which matches no status a test
        // expects.
        int status;
        std::string err;
    };

    // The shell splits args at blanks, so one string can carry several options. The cd comes
    // first, which lets tests use bare file names and puts stderr.txt in the scratch folder.
    Outcome Run(const std::string& args, const std::string& name = "hex2bin") const
    {
        std::string command = "cd '" + folder_.path() + "' && '" + ProgramFolder() + "/kvw7310-cli' " + name + " "
            + args + " 2>stderr.txt";
        int raw = std::system(command.c_str());
        Outcome outcome { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, folder_.Read("stderr.txt") };
        // Removed after it has been read, so that FileCount sees just what the test and the
        // program wrote.
        std::filesystem::remove(folder_.File("stderr.txt"));
        return outcome;
    }

    size_t FileCount() const
    {
        auto entries = std::filesystem::directory_iterator(folder_.path());
        return static_cast<size_t>(std::distance(begin(entries), end(entries)));
    }

    test::TempFolder folder_;
};

// The checksum brings the sum of the record's bytes to 0 modulo 256: 04+10+01+02+03+04 is 1E, and
// 100 - 1E is E2 (hexadecimal).
const std::string kFourBytesAt16 = ":0400100001020304E2\n:00000001FF\n";

TEST_F(Hex2BinCommand, WritesTheImageWithTheChosenFill)
{
    folder_.Write("in.hex", kFourBytesAt16);
    Outcome defaults = Run("in.hex out.bin");
    EXPECT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_EQ(folder_.Read("out.bin"), std::string(16, '\xFF') + "\x01\x02\x03\x04");

    // The fill is read as hexadecimal and the limit as decimal. The record starts at 16, exactly
    // at the limit, so it is accepted and the output has 20 bytes.
    Outcome chosen = Run("--fill 0a in.hex out.bin --limit 16");
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(folder_.Read("out.bin"), std::string(16, '\x0A') + "\x01\x02\x03\x04");
    EXPECT_EQ(FileCount(), 2u) << "no temporary file is left behind";
}

TEST_F(Hex2BinCommand, ARejectedFileLeavesTheOutputAsItWas)
{
    struct Case {
        const char* intent;
        std::string hex;
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        { "unknown record type", ":0100000042BD\n:00000006FA\n", "", "Unkonw Intel HEX type!\n" },
        { "record above the limit", kFourBytesAt16, "--limit 15",
            "Load File Size is Exceed! (in.hex: its data lie at 0x00000010-0x00000013, beyond the chip's 0x0000000F "
            "bytes; give the base address, the file address of chip address 0, such as 0x00000010)\n" },
        { "byte count beyond the record's digits", ":0400100001\n", "", "Bad Intel HEX record!\n" },
        { "no data record", "text\n:00000001FF\n", "", "Cannot load in.hex: the file holds no data.\n" },
    };
    for (const auto& c : cases) {
        folder_.Write("in.hex", c.hex);
        // Each rejection is tried twice: here with no output file present, where none may appear,
        // and below with an existing one, which must keep its content.
        Outcome fresh = Run("in.hex new.bin " + c.args);
        EXPECT_EQ(fresh.status, 2) << c.intent;
        EXPECT_EQ(fresh.err, c.message) << c.intent;
        EXPECT_FALSE(folder_.Exists("new.bin")) << c.intent;

        folder_.Write("old.bin", "previous image");
        EXPECT_EQ(Run("in.hex old.bin " + c.args).status, 2) << c.intent;
        EXPECT_EQ(folder_.Read("old.bin"), "previous image") << c.intent;
        // The two are in.hex and old.bin, so a rejected run leaves no partial output under another
        // name either.
        EXPECT_EQ(FileCount(), 2u) << c.intent;
    }
}

TEST_F(Hex2BinCommand, ConvertTakesEveryFormatFromChipAddressZero)
{
    // Two bytes at 0x08000010: the image starts at the base, so they land at offset 0x10.
    folder_.Write("app.s37", "S00600004844521B\nS30708000010AABB7B\nS70508000000F2\n");
    Outcome outcome = Run("app.s37 out.bin --base 0x08000000", "convert");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(folder_.Read("out.bin"), std::string(16, '\xFF') + "\xAA\xBB");

    // Without a base the address 0x08000010 is taken as it stands and lies beyond the limit. The
    // reported range includes its last byte, so two bytes end at 0x08000011.
    Outcome beyond = Run("app.s37 out2.bin", "convert");
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("0x08000010-0x08000011"), std::string::npos) << beyond.err;
    EXPECT_FALSE(folder_.Exists("out2.bin"));
}

TEST_F(Hex2BinCommand, AMissingInputIsReportedByItsLowerCasedName)
{
    Outcome outcome = Run("Missing.HEX out.bin");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "OPEN missing.hex FILE FAIL!\n");
    EXPECT_FALSE(folder_.Exists("out.bin"));
}

TEST_F(Hex2BinCommand, AnOutputThatCantBeWrittenFails)
{
    // The input is valid, so the failure can come only from the output path, whose folders don't
    // exist.
    folder_.Write("in.hex", kFourBytesAt16);
    Outcome outcome = Run("in.hex no/such/folder/out.bin");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("can't write no/such/folder/out.bin"), std::string::npos) << outcome.err;
}

TEST_F(Hex2BinCommand, BadArgumentsGiveTheUsageLine)
{
    // A good input is present, so that the arguments alone decide the result.
    folder_.Write("in.hex", kFourBytesAt16);
    const char* cases[] = {
        "", // no files
        "in.hex", // no output
        "in.hex out.bin extra", // a third file
        "in.hex out.bin --fill", // option without its value
        "in.hex out.bin --fill GG", // not hexadecimal
        "in.hex out.bin --fill 100", // more than a byte
        "in.hex out.bin --limit 1k", // not a number
        "in.hex out.bin --limit -1", // negative
        "in.hex out.bin --limit 4294967296", // more than 32 bits
        "in.hex out.bin --verbose", // unknown option
        "in.hex out.bin --base 0x0800_0000", // not hexadecimal
        "in.hex out.bin --base", // option without its value
    };
    for (const char* args : cases) {
        Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 64) << args;
        // The usage line names convert although these runs use hex2bin.
        EXPECT_EQ(outcome.err, "usage: kvw7310-cli convert INPUT OUTPUT [--fill HH] [--limit BYTES] [--base ADDR]\n")
            << args;
        EXPECT_FALSE(folder_.Exists("out.bin")) << args;
    }
}

} // namespace
} // namespace kvw
