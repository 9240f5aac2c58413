/*
 * Runs the catalog, info, headless and version commands with three separate folders, as an
 * installation has them, and checks which folder each file is read from or written to. SetUp
 * builds a user's chip out of a sample one and starts a simulated Writer for it. Run then hands a
 * command the folders and two string streams and returns its status and texts.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "document/SysDoc.h"
#include "sim/WriterSim.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using test::TempFolder;

// The command line as an installation runs it: the sample chips in the installation's folder,
// a chip of the user's own in the user's data folder, the record and the port link in the
// user's settings folder.
class InstalledRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        installed.CopySampleData();
        // Lists the user's chip in the data folder only, so finding it proves that this folder is
        // searched besides the installed one.
        data.Write("DEV_SORT.sav", "MY16A08;\nend;\n");
        // The user's chip gets the sample's scripts under its own name.
        for (const char* suffix :
            { "_Erase.kcs", "_Blank.kcs", "_Program.kcs", "_Verify.kcs", "_Lock.kcs", "_ReadAll.kcs", "_Transfer.kcs" })
            data.Write(std::string("MY16A08") + suffix, installed.Read(std::string("KV16A08") + suffix));
        data.Write("MY16A08.inf", "16K the user's copy of KV16A08\n");
        // Built after the chip's files are written, since it is pointed at the data folder and
        // this chip.
        sim = std::make_unique<sim::WriterSim>(sim::SimConfig { .programFolder = data.path(), .chipName = "MY16A08" });
        ASSERT_TRUE(sim->Start());
        ASSERT_TRUE(sim->LinkAs(settings.File("ports/COM1")));
    }

    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    Result Run(cli::CliCommand::Entry command, const std::vector<std::string>& args)
    {
        std::ostringstream out;
        std::ostringstream err;
        // The folders are handed over as a callable, and the streams are locals of this call, so
        // their texts are copied into the result before returning.
        cli::CliContext context { [this] { return Folders(); }, out, err };
        int status = command(args, context);
        return { status, out.str(), err.str() };
    }

    ProgramFolders Folders() const
    {
        return { .mode = FolderMode::Installed,
            .installed = installed.path(),
            .settings = settings.path(),
            .data = data.path() };
    }

    TempFolder installed;
    TempFolder settings;
    TempFolder data;
    // Declared last and so destroyed first, while the folders it was given still exist.
    std::unique_ptr<sim::WriterSim> sim;
};

TEST_F(InstalledRunTest, TheUsersChipJoinsTheCatalogueAndComesFromTheUsersFolder)
{
    Result catalog = Run(cli::RunCatalog, {});
    // The user's chip is sorted in among the samples, not added at the end. The order goes by
    // character, which puts KV192D1 before KV96C20.
    EXPECT_EQ(catalog.out, "KV16A08\nKV192D1\nKV96C20\nMY16A08\nTQ41A30012R\nTQ512031\nTQ60731\n") << catalog.err;
    Result info = Run(cli::RunInfo, { "MY16A08" });
    // The first line is the size in bytes, 16 * 1024 = 16384, and the second is the information
    // file's own text.
    EXPECT_EQ(info.out, "16384\n16K the user's copy of KV16A08\n") << info.err;
}

TEST_F(InstalledRunTest, ARunKeepsTheRecordInTheSettingsAndTheBufferInTheData)
{
    data.Write("demo.hex", ":0400100001020304E2\n:00000001FF\n");
    Result run = Run(cli::RunHeadless,
        { "--port", "1", "--chip", "MY16A08", "--open", data.File("demo.hex"), "connect", "erase", "program" });
    EXPECT_EQ(run.status, cli::kExitOk) << run.err << run.out;
    EXPECT_NE(run.out.find("Program =>PASS\n"), std::string::npos) << run.out;
    EXPECT_TRUE(settings.Exists(kRecordFileName));
    EXPECT_TRUE(data.Exists(kBufferFileName));
    // The installed folder must stay without run files.
    EXPECT_FALSE(installed.Exists(kRecordFileName));
    EXPECT_FALSE(installed.Exists(kBufferFileName));
    EXPECT_NE(settings.Read(kRecordFileName).find("MY16A08"), std::string::npos);
}

TEST_F(InstalledRunTest, VersionSaysWhichFoldersAreInUse)
{
    Result version = Run(cli::RunVersion, {});
    EXPECT_EQ(version.status, cli::kExitOk);
    EXPECT_EQ(version.out, "kvw7310-cli 3.9.0.1000\n" + DescribeFolders(Folders()));
    // The --folder option wins over the three folders in the context, and one folder then serves
    // for everything.
    Result chosen = Run(cli::RunVersion, { "--folder", installed.path() });
    EXPECT_EQ(chosen.out,
        "kvw7310-cli 3.9.0.1000\n" + DescribeFolders(ProgramFolders::Single(FolderMode::Chosen, installed.path())));
}

} // namespace
} // namespace kvw
