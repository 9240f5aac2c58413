/*
 * Exercises a BufferFile against real files: opening, reading and writing at offsets, cutting to a
 * length, and the hold an open object keeps on its file until Close. The tests that need a file
 * make a TempFolder of their own, and ReadBack turns a read into a vector whose size shows how
 * much came back.
 */
#include "document/BufferFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using Status = BufferFile::OpenStatus;

std::vector<uint8_t> ReadBack(const BufferFile& file, uint64_t offset, size_t count)
{
    // ReadAt fills at most count bytes and returns how many it got; cutting the vector to that
    // number lets a short read show as a shorter result.
    std::vector<uint8_t> bytes(count);
    bytes.resize(file.ReadAt(offset, bytes));
    return bytes;
}

TEST(BufferFileTest, ReadsWritesAndCutsAtOffsets)
{
    test::TempFolder folder;
    folder.Write("BufferData.bin", std::string("\x11\x22", 2));
    BufferFile file;
    ASSERT_EQ(file.Open(folder.File("BufferData.bin")), Status::Open);
    EXPECT_EQ(file.Length(), 2u) << "an existing file keeps its contents";

    const std::vector<uint8_t> data { 1, 2, 3 };
    ASSERT_TRUE(file.WriteAt(10, data));
    EXPECT_EQ(file.Length(), 13u);
    // Bytes 8 and 9 lie between the old end at 2 and the write at 10, so they read 0; of the 8
    // bytes asked for, only the 5 before the end at 13 come back.
    EXPECT_EQ(ReadBack(file, 8, 8), (std::vector<uint8_t> { 0, 0, 1, 2, 3 })) << "a gap reads 0, nothing past the end";
    EXPECT_EQ(ReadBack(file, 0, 1), (std::vector<uint8_t> { 0x11 }));

    ASSERT_TRUE(file.SetLength(11));
    EXPECT_EQ(ReadBack(file, 10, 4), (std::vector<uint8_t> { 1 }));
    file.Close();
    EXPECT_EQ(folder.Read("BufferData.bin").size(), 11u);
}

TEST(BufferFileTest, ClosedFileReadsNothingAndRefusesChanges)
{
    BufferFile file;
    const std::vector<uint8_t> data { 1 };
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(ReadBack(file, 0, 4).empty());
    EXPECT_FALSE(file.WriteAt(0, data));
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_EQ(file.Length(), 0u);
}

TEST(BufferFileTest, SecondOpenInTheSameProcessIsRefusedUntilTheFirstCloses)
{
    test::TempFolder folder;
    BufferFile first;
    BufferFile second;
    ASSERT_EQ(first.Open(folder.File("BufferData.bin")), Status::Open);
    EXPECT_EQ(second.Open(folder.File("BufferData.bin")), Status::InUse);
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_EQ(second.Open(folder.File("BufferData.bin")), Status::Open);
}

TEST(BufferFileTest, OpenFailsWhereNoFileCanBe)
{
    test::TempFolder folder;
    // A folder takes the file's name, so the path exists but cannot be opened as a file.
    std::filesystem::create_directory(folder.File("BufferData.bin"));
    BufferFile file;
    EXPECT_EQ(file.Open(folder.File("BufferData.bin")), Status::Failed) << "a folder in the file's place";
    EXPECT_EQ(file.Open(folder.File("missing/BufferData.bin")), Status::Failed) << "no such folder";
    EXPECT_FALSE(file.IsOpen());
}

} // namespace
} // namespace kvw
