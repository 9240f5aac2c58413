/*
 * Checks what is read from a folder of chip files: how many bytes a command packet sends, the size
 * of the chip and which chip is the default. Each case writes small files into a temporary folder
 * and compares the answer, including the fallback when a file is missing or does not start with a
 * size.
 */
#include "sim/ChipFolder.h"

#include <gtest/gtest.h>

#include "tests/sim/SimFixture.h"

namespace kvw::test {
namespace {

using sim::ChipFolder;

TEST(ChipFolderTest, PacketLengthIsWhatTheProgramSends)
{
    TempFolder folder;
    WriteTinyChip(folder);
    // This file exists and has entries, yet its length is 0, the same answer as for the missing
    // file below.
    folder.Write("T1K_Lock.kcs", "2;//count\n0;\n0;\n//end\n");
    ChipFolder chip(folder.path(), kTinyChip);
    EXPECT_EQ(chip.PacketLength("_Erase.kcs"), kErasePacket.size());
    EXPECT_EQ(chip.PacketLength("_Lock.kcs"), 0u) << "a packet with no bytes to send";
    EXPECT_EQ(chip.PacketLength("_Missing.kcs"), 0u);
}

TEST(ChipFolderTest, ChipSizeComesFromTheInformationFile)
{
    struct Case {
        const char* intent;
        const char* information; // nullptr: no file
        uint32_t size;
    };
    // 192K gives 196,608 bytes. The last row does contain 16K, but not at the start of the text,
    // so the size falls back to 65,536.
    const Case cases[] = {
        { "kilobytes before K", "192K\r\nflash", 192 * 1024 },
        { "no file: the 64 KB code space", nullptr, 0x10000 },
        { "a word instead of a size", "flash, 16K", 0x10000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        TempFolder folder;
        // A null pointer leaves the folder without the file, which is not the same case as an
        // empty file.
        if (c.information)
            folder.Write("C.inf", c.information);
        EXPECT_EQ(ChipFolder(folder.path(), "C").ChipSize(), c.size);
    }
}

TEST(ChipFolderTest, DefaultChipIsTheRecordedOneElseTheFirstInTheCatalogue)
{
    TempFolder folder;
    // With neither a record nor a catalogue the answer is an empty name.
    EXPECT_EQ(ChipFolder::DefaultChip(folder.Folders()), "");
    // ZZ9 comes first in the file but AB1 first in sorted order, so the result tells the two
    // apart.
    folder.Write("DEV_SORT.sav", "ZZ9;\nAB1;\nend;\n");
    EXPECT_EQ(ChipFolder::DefaultChip(folder.Folders()), "AB1") << "as the sorted list shows it";
    // The record names ZZ9, which the sorted catalogue would not give, so this answer can only
    // come from the record.
    folder.Write("Sys_Record.INI",
        "14;//Total Items\n1;//COM PORT\nNone;//File Path\nZZ9;//Device Name\n"
        "None;//Device Information\n0;//Device Fuse Size\n65536;//Device Size\n0;//Auto Function\n"
        "None;//Auto Content\n0;//Buffer Size\n0;//Buffer Sum\n0;//Buffer Start Address\n"
        "0;//Buffer End Address\n0;//File Number\nend;//Check Symbo\n");
    EXPECT_EQ(ChipFolder::DefaultChip(folder.Folders()), "ZZ9");
}

} // namespace
} // namespace kvw::test
