/*
 * Runs the built command-line program as a separate process through the shell and checks what its
 * caller sees: the exit code, standard output and standard error. The shell writes both outputs to
 * files in one temporary folder, and they are read back after the process has ended; a second
 * folder holds the catalogue under test. KVW_BIN_DIR must name the program's folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

class CatalogCliTest : public testing::Test {
protected:
    // Runs kvw7310-cli with the arguments, each quoted for the shell as it stands.
    CliRun Cli(const std::string& args)
    {
        const char* binDir = std::getenv("KVW_BIN_DIR");
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(binDir, nullptr) << "KVW_BIN_DIR is not set";
        std::string command = "'" + std::string(binDir ? binDir : ".") + "/kvw7310-cli' " + args + " >'"
            + output.File("out") + "' 2>'" + output.File("err") + "'";
        int status = std::system(command.c_str());
        // system() gives a wait status, not the exit code. A process that did not exit by itself
        // yields -1, which matches none of the expected codes.
        return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.Read("out"), output.Read("err") };
    }

    std::string Folder(const test::TempFolder& folder) { return "--folder '" + folder.path() + "'"; }

    // Kept apart from data, so that the output files do not turn up in the folder the program
    // reads. The next run overwrites them.
    test::TempFolder output;
    test::TempFolder data;
};

constexpr const char* kSampleList = "KV16A08\nKV192D1\nKV96C20\nTQ41A30012R\nTQ512031\nTQ60731\n";

TEST_F(CatalogCliTest, CatalogListsTheSampleChipsInListOrder)
{
    data.CopySampleData();
    std::string withoutSlash = data.path().substr(0, data.path().size() - 1);
    // path() ends in a slash, so the second form checks that a folder without one works too. The
    // empty third form leaves --folder out and so needs the sample catalogue in the program's own
    // folder.
    for (const std::string& args : { Folder(data), "--folder '" + withoutSlash + "'", std::string() }) {
        SCOPED_TRACE(args.empty() ? "the program's folder" : args);
        CliRun run = Cli("catalog " + args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, kSampleList);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CatalogCliTest, CatalogWarnsAndFailsWithoutItsFile)
{
    CliRun run = Cli("catalog " + Folder(data));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "System can't be initialize \n");
}

TEST_F(CatalogCliTest, CatalogPrintsTheEntriesItHasBeforeTheLoadError)
{
    data.Write("DEV_SORT.sav", "B;\nA;\nC;\nend;");
    CliRun run = Cli("catalog " + Folder(data));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "A\nB\n");
    EXPECT_EQ(run.err, "Load Status Error!\n");
}

TEST_F(CatalogCliTest, InfoPrintsSizeInBytesThenTheInformation)
{
    data.CopySampleData();
    // The lower-case name must lead to the same file even where the file system tells case apart,
    // so the command has to go by the catalogue's spelling.
    for (const char* name : { "TQ41A30012R", "tq41a30012r" }) {
        CliRun run = Cli(std::string("info ") + name + " " + Folder(data));
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.out, "131072\n" + data.Read("TQ41A30012R.inf")) << name;
        EXPECT_EQ(run.err, "") << name;
    }
}

TEST_F(CatalogCliTest, InfoWarnsAndFailsForAChipWithoutInformation)
{
    data.CopySampleData();
    std::remove(data.File("TQ41A30012R.inf").c_str());
    // The catalogue still lists the chip, so the name is known and just its file is missing.
    // Comparing the whole of err shows that no suggestion follows.
    CliRun run = Cli("info tq41a30012r " + Folder(data));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "System can't find device information \n");
}

// A mistyped name gets the nearest names, as --chip gives them; a listed chip without its file
// (above) gets none.
TEST_F(CatalogCliTest, InfoOfAChipTheCatalogueLacksSuggestsTheNearest)
{
    data.CopySampleData();
    CliRun run = Cli("info KV16 " + Folder(data));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
        "System can't find device information \nkvw7310-cli: the catalogue has no chip KV16; did you mean KV16A08?\n");
}

TEST_F(CatalogCliTest, ArgumentErrorsPrintTheUsage)
{
    for (const char* args :
        { "catalog extra", "catalog --bogus", "catalog --folder", "info", "info A B", "info A --folder" }) {
        SCOPED_TRACE(args);
        CliRun run = Cli(args);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("usage: kvw7310-cli ")) << run.err;
    }
}

TEST_F(CatalogCliTest, HelpOfANameThatIsNoCommandIsRefused)
{
    struct Case {
        const char* args;
        int exitCode;
        const char* outStart;
        const char* err;
    } cases[] = {
        { "help info", 0, "usage:\n  kvw7310-cli info ", "" },
        { "help connect", 0, "usage: kvw7310-cli [OPTIONS] COMMAND", "" },
        { "--help", 0, "usage: kvw7310-cli [OPTIONS] COMMAND", "" },
        { "help bogus", 64, "",
            "kvw7310-cli: help: no command bogus\n(kvw7310-cli --help lists the commands and options)\n" },
        { "-p 3 erse --help", 64, "",
            "kvw7310-cli: help: no command erse\n(kvw7310-cli --help lists the commands and options)\n" },
    };
    // An empty outStart matches whatever was printed, so for the refused names the checks are the
    // exit code and the whole of err.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
} // namespace kvw
