/*
 * Opens files as mappings and checks that the bytes are those of the file, that a move carries
 * them along, and that an empty file opens while a missing one or a folder does not.
 */
#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

TEST(MappedFileTest, MapsTheWholeFileOrNothing)
{
    test::TempFolder folder;
    // "café.elf" in UTF-8, as the program keeps every name.
    const std::string name = "caf\xC3\xA9.elf";
    // The literal is split because the E would otherwise be read as a further hex digit of the
    // escape. The length 6 keeps the zero byte and what follows it.
    const std::string bytes = std::string("\x7F"
                                          "ELF\0\xFF",
                                  6)
        + std::string(70000, 'x');
    folder.Write(name, bytes);
    folder.Write("empty.elf", "");

    std::optional<MappedFile> mapped = MappedFile::Open(folder.File(name));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->bytes(), bytes);
    const MappedFile moved(std::move(*mapped));
    EXPECT_EQ(moved.bytes(), bytes) << "the mapping goes with the move";

    // mmap refuses a length of 0, yet an empty file must still count as opened.
    std::optional<MappedFile> empty = MappedFile::Open(folder.File("empty.elf"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());

    EXPECT_FALSE(MappedFile::Open(folder.File("missing.elf")));
    EXPECT_FALSE(MappedFile::Open(folder.path())) << "a folder is no file";
}

} // namespace
} // namespace kvw
