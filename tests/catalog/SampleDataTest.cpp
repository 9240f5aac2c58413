/*
 * Checks the sample data folder named by KVW_DATA_DIR as a whole: its catalogue, the information
 * of the chips listed there and their command files. The chips to check are taken from the
 * catalogue itself, so a chip added there is covered at once, save in the test that spells the
 * names out. That test is also the one that tells of an unset variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "catalog/Catalog.h"
#include "session/CommandFile.h"

namespace kvw {
namespace {

std::string DataFolder()
{
    const char* folder = std::getenv("KVW_DATA_DIR");
    // The closing slash is needed because the tests append file names to the result directly.
    return folder ? std::string(folder) + "/" : std::string();
}

constexpr const char* kOperationSuffixes[]
    = { "_Erase.kcs", "_Blank.kcs", "_Lock.kcs", "_Program.kcs", "_Verify.kcs", "_ReadAll.kcs", "_Transfer.kcs" };

TEST(SampleDataTest, CatalogueListsItsChipsWithoutWarning)
{
    ASSERT_FALSE(DataFolder().empty()) << "KVW_DATA_DIR is not set";
    Catalog catalog = ReadCatalog(DataFolder());
    EXPECT_EQ(catalog.status, CatalogStatus::Ok);
    EXPECT_EQ(catalog.entries,
        (std::vector<std::string> { "KV16A08", "KV192D1", "KV96C20", "TQ41A30012R", "TQ512031", "TQ60731" }));
}

TEST(SampleDataTest, EveryChipHasItsInformationAndSevenCommandFiles)
{
    for (const std::string& chip : ReadCatalog(DataFolder()).entries) {
        SCOPED_TRACE(chip);
        DeviceInformation information = ReadDeviceInformation(DataFolder(), chip);
        EXPECT_EQ(information.status, InformationStatus::Ok);
        EXPECT_GE(information.sizeKb, 16);
        EXPECT_LE(information.sizeKb, 192);
        for (const char* suffix : kOperationSuffixes) {
            CommandFile file = ReadCommandFile(DataFolder() + chip + suffix);
            EXPECT_EQ(file.status, CommandFileStatus::Loaded) << suffix;
            EXPECT_GT(file.sendCount, 0) << suffix;
        }
    }
}

// Program and transfer set bytes 1 to 7 of their packets, which must therefore reach the Writer.
TEST(SampleDataTest, ProgramAndTransferPacketsCarryTheirFields)
{
    // Byte 7 is the eighth, hence at least 8 bytes to send.
    for (const std::string& chip : ReadCatalog(DataFolder()).entries) {
        for (const char* suffix : { "_Program.kcs", "_Transfer.kcs" })
            EXPECT_GE(ReadCommandFile(DataFolder() + chip + suffix).sendCount, 8) << chip << suffix;
    }
}

// No command file lies there beyond the seven of each chip in the catalogue.
TEST(SampleDataTest, EveryCommandFileParsesAndIsShort)
{
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
        if (entry.path().extension() != ".kcs")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_LT(entry.file_size(), kCommandFileLimit);
        EXPECT_EQ(ReadCommandFile(entry.path().string()).status, CommandFileStatus::Loaded);
    }
    // Six chips with seven files each make 42. The tests above show that each expected file loads,
    // so an equal count leaves no room for a further one.
    EXPECT_EQ(files, ReadCatalog(DataFolder()).entries.size() * std::size(kOperationSuffixes));
}

} // namespace
} // namespace kvw
