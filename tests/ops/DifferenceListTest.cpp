/*
 * Compares a buffer image with a chip image of the same size. The tests cover the total with the
 * sixteen lowest differing addresses, the log lines made from such a list, and the step to the
 * next or previous difference, which goes round at the ends of the image.
 */
#include "ops/DifferenceList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvw {
namespace {

TEST(DifferenceList, CountsEveryDifferenceAndListsTheFirstSixteen)
{
    std::vector<uint8_t> buffer(0x30000, 0xFF);
    std::vector<uint8_t> chip = buffer;
    // The differences run down from the last byte, so i = 19 has the lowest address, 0x2FFFF -
    // 0x1300 = 0x2ECFF, and the sixteenth from below is i = 4 at 0x2FBFF. No i equals the fill
    // 0xFF, so all 20 count.
    for (uint32_t i = 0; i < 20; ++i)
        chip[0x2FFFF - i * 0x100] = static_cast<uint8_t>(i);

    DifferenceList list = ListDifferences(buffer, chip);
    EXPECT_EQ(list.count, 20u);
    ASSERT_EQ(list.first.size(), 16u);
    EXPECT_EQ(list.first.front(), (ByteDifference { 0x2ECFF, 0xFF, 19 }));
    EXPECT_EQ(list.first.back(), (ByteDifference { 0x2FBFF, 0xFF, 4 }));
    EXPECT_EQ(ListDifferences(buffer, buffer), DifferenceList {});
}

// The heading follows the count and not the number of entries: the last case lists one byte and
// still says the first 16.
TEST(DifferenceList, LinesGiveTheCountThenAddressBufferAndChip)
{
    struct Case {
        const char* intent;
        DifferenceList list;
        std::vector<std::string> lines;
    } cases[] = {
        { .intent = "one byte",
            .list = { 1, { { 0x1234, 0x5A, 0xFF } } },
            .lines = { "1 byte differs:", "0x01234: buffer 5A, chip FF" } },
        { .intent = "three bytes up to the end of 192 KB",
            .list = { 3, { { 0, 0x01, 0x00 }, { 0x1FF, 0xAB, 0xCD }, { 0x2FFFF, 0x00, 0x80 } } },
            .lines = { "3 bytes differ:", "0x00000: buffer 01, chip 00", "0x001FF: buffer AB, chip CD",
                "0x2FFFF: buffer 00, chip 80" } },
        { .intent = "more than are listed",
            .list = { 70000, { { 0x10, 0x00, 0x01 } } },
            .lines = { "70000 bytes differ, the first 16:", "0x00010: buffer 00, chip 01" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        std::vector<std::string> lines = DifferenceLines(c.list);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) {
            // The log view would colour these green or red.
            EXPECT_EQ(line.find("PASS"), std::string::npos);
            EXPECT_EQ(line.find("FAIL"), std::string::npos);
        }
    }
}

TEST(DifferenceList, NextDifferenceGoesOnAndRoundToTheStart)
{
    std::vector<uint8_t> buffer(64, 0);
    std::vector<uint8_t> chip = buffer;
    chip[3] = chip[40] = 1;
    EXPECT_EQ(NextDifference(buffer, chip, std::nullopt), 3u);
    // The search starts after the given address; starting on it would find 3 again and never get
    // further.
    EXPECT_EQ(NextDifference(buffer, chip, 3u), 40u);
    EXPECT_EQ(NextDifference(buffer, chip, 40u), 3u);
    // 63 is the last index, so the search has nothing after it and begins again at 0.
    EXPECT_EQ(NextDifference(buffer, chip, 63u), 3u);
    EXPECT_EQ(NextDifference(buffer, buffer, std::nullopt), std::nullopt);
}

TEST(DifferenceList, PreviousDifferenceGoesBackAndRoundToTheEnd)
{
    std::vector<uint8_t> buffer(64, 0);
    std::vector<uint8_t> chip = buffer;
    chip[0] = chip[40] = 1;
    EXPECT_EQ(PreviousDifference(buffer, chip, std::nullopt), 40u);
    // 0 is a valid result here, which is why finding nothing is reported as nullopt.
    EXPECT_EQ(PreviousDifference(buffer, chip, 40u), 0u);
    // A step back from 0 has to continue at the end of the image, as an unsigned address cannot go
    // below zero.
    EXPECT_EQ(PreviousDifference(buffer, chip, 0u), 40u);
    EXPECT_EQ(PreviousDifference(buffer, chip, 63u), 40u);
    EXPECT_EQ(PreviousDifference(buffer, buffer, 10u), std::nullopt);
}

} // namespace
} // namespace kvw
