/*
 * Replaces whole files and reads them back in both replacement modes, and checks that names
 * outside ASCII reach the file system as characters. The first test covers content, leftovers and
 * failures. The second creates a folder and two files under UTF-8 names and looks them up by
 * Unicode paths.
 */
#include "platform/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FilePath.h"
#include "platform/LockedFile.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;

// "café" and "測試" in UTF-8, as the program keeps every file name.
const std::string kAccented = "caf\xC3\xA9";
// Written as byte escapes, so the value does not depend on the encoding of the source file.
const std::string kChinese = "\xE6\xB8\xAC\xE8\xA9\xA6";

TEST(WholeFileTest, ReplacesAndReadsBackTheWholeContent)
{
    for (Replacement replacement : { Replacement::Durable, Replacement::Atomic }) {
        SCOPED_TRACE(replacement == Replacement::Durable ? "durable" : "atomic");
        test::TempFolder folder;
        const std::string path = folder.File("Sys_Record.INI");
        EXPECT_EQ(ReadWholeFile(path), std::nullopt) << "missing";
        // The length is given because the zero byte would end a plain literal early: six
        // characters with the line feed, then 0 and 0xFF make 8.
        ASSERT_TRUE(ReplaceWholeFile(path, std::string("first\n\0\xFF", 8), replacement));
        EXPECT_EQ(ReadWholeFile(path), std::string("first\n\0\xFF", 8)) << "bytes as they are, a zero included";
        ASSERT_TRUE(ReplaceWholeFile(path, "2", replacement));
        EXPECT_EQ(ReadWholeFile(path), "2") << "a shorter content leaves nothing of the longer one";
        // No .tmp file may stay beside the record once the replacement has returned.
        EXPECT_FALSE(folder.Exists("Sys_Record.INI.tmp"));
        EXPECT_EQ(ReadWholeFile(folder.path()), std::nullopt) << "a folder is no file";
        EXPECT_FALSE(ReplaceWholeFile(folder.File("none/x.bin"), "3", replacement)) << "a folder that is not there";
    }
}

TEST(WholeFileTest, UnicodeNamesReachTheSystemAsThemselves)
{
    test::TempFolder folder;
    const std::string subfolder = folder.File(kChinese + "/");
    ASSERT_TRUE(fs::create_directory(PathFromUtf8(subfolder)));
    const std::string record = subfolder + kAccented + ".INI";
    ASSERT_TRUE(ReplaceWholeFile(record, "1;"));
    EXPECT_EQ(ReadWholeFile(record), "1;");

    LockedFile buffer;
    // Opening creates the missing file; the lookup of the .bin name below relies on that.
    ASSERT_EQ(buffer.Open(subfolder + kAccented + ".bin"), LockedFile::OpenStatus::Open);

    // The names the system lists are the same characters, not their UTF-8 bytes taken one by one.
    fs::path expectedFolder = PathFromUtf8(folder.path()) / fs::path(u8"\u6E2C\u8A66");
    // The names looked up come from u8 literals and not through PathFromUtf8, so a wrong
    // conversion cannot cancel itself out.
    EXPECT_TRUE(fs::exists(expectedFolder / fs::path(u8"caf\u00E9.INI")));
    EXPECT_TRUE(fs::exists(expectedFolder / fs::path(u8"caf\u00E9.bin")));
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(record)), record) << "the conversion goes both ways";
}

} // namespace
} // namespace kvw
