/*
 * Runs two complete reads of a chip image through TwoReads and checks how differences between them
 * end: settled by reading again, left unsettled, or unnoticed. Feed plays the Writer, hands each
 * block to Take and then reports through Answered whether the Writer moved on. StartSecondRead has
 * to come between the two reads, so that the blocks of the second are held against those of the
 * first.
 */
#include "ops/TwoReads.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kvw {
namespace {

// The cases name blocks by byte offset, 0x200, 0x400 and 0x600 in an image of four blocks, so they
// fit only a block size of 0x200.
constexpr uint32_t kBlock = TwoReads::kBlockSize;
constexpr int kEveryReading = -1;

// A byte changed on the line in one reading of a block (or in every reading, each time to a
// different value).
struct LineFault {
    int read; // 1 or 2
    // The byte offset of the block and not its index; an offset off a block boundary would match
    // no block in Feed.
    uint32_t block;
    int reading; // 0 for the first reading of the block in that read, or kEveryReading
    size_t byte;
};

std::vector<uint8_t> Chip(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // Neighbours within a block differ by 7, and the same place in the next block by 1, because
    // 512 * 7 is 0 modulo 256: byte 0 is 0 and byte 512 is 1. A block stored in the wrong place
    // therefore shows.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return bytes;
}

// Plays the Writer of one read all: sends each block with the faults of this read applied and
// moves on when the program confirmed the block and returned its true last byte. Gives the
// number of readings of each block.
std::map<uint32_t, int> Feed(
    TwoReads& reads, const std::vector<uint8_t>& chip, int read, const std::vector<LineFault>& faults)
{
    std::map<uint32_t, int> readings;
    for (uint32_t offset = 0; offset < chip.size(); offset += kBlock) {
        for (int reading = 0;; ++reading) {
            // Copied from the chip for each reading, so a fault in one does not carry over to the
            // next. The image must be a whole number of blocks, or the last copy would run past
            // its end.
            std::vector<uint8_t> block(chip.begin() + offset, chip.begin() + offset + kBlock);
            // The mask reading + 1 is never 0 and is new each time, so with kEveryReading the byte
            // is wrong in each reading and no two readings agree.
            for (const LineFault& fault : faults)
                if (fault.read == read && fault.block == offset
                    && (fault.reading == reading || fault.reading == kEveryReading))
                    block[fault.byte] ^= static_cast<uint8_t>(reading + 1);
            ++readings[offset];
            bool confirmed = reads.Take(offset, block);
            // Confirming is not enough: when the last byte was changed on the line, the byte
            // returned does not match the chip and the block is sent again.
            bool movedOn = confirmed && block[kBlock - 1] == chip[offset + kBlock - 1];
            reads.Answered(offset, confirmed, movedOn);
            if (movedOn)
                break;
            // Ends a block that would otherwise loop without end. The limit is well above the five
            // readings that the longest case needs.
            if (reading > 20) {
                ADD_FAILURE() << "block " << offset << " never settled";
                return readings;
            }
        }
    }
    return readings;
}

// In the case with a fault in every reading, byte 3 of the block comes changed by the masks 1 to
// 5, so none of the five readings agrees with another. The block ends unsettled and the image is
// wrong at 0x603, although the first read had brought the true byte.
TEST(TwoReads, TellsALineErrorFromTheChipsBytes)
{
    struct Case {
        const char* intent;
        std::vector<LineFault> faults;
        std::vector<uint32_t> lineErrors;
        std::vector<uint32_t> unsettled;
        std::map<uint32_t, int> secondReadings; // readings in the second read where not 1
        std::vector<size_t> chipDiffersAt; // where the image is not the chip
    } cases[] = {
        { .intent = "no fault: the chip as it is" },
        { .intent = "a byte changed in the first read only: read again, the chip as it is",
            .faults = { { .read = 1, .block = 0x200, .reading = 0, .byte = 7 } },
            .lineErrors = { 0x200 },
            .secondReadings = { { 0x200, 2 } } },
        { .intent = "a byte changed in the second read only: read again, the chip as it is",
            .faults = { { .read = 2, .block = 0x400, .reading = 0, .byte = 100 } },
            .lineErrors = { 0x400 },
            .secondReadings = { { 0x400, 2 } } },
        { .intent = "the last byte changed: the Writer itself sends the block again",
            .faults = { { .read = 1, .block = 0, .reading = 0, .byte = kBlock - 1 } },
            .lineErrors = { 0 } },
        { .intent = "a different byte in every reading: unsettled after four more readings",
            .faults = { { .read = 2, .block = 0x600, .reading = kEveryReading, .byte = 3 } },
            .lineErrors = { 0x600 },
            .unsettled = { 0x600 },
            .secondReadings = { { 0x600, 5 } },
            .chipDiffersAt = { 0x603 } },
        { .intent = "the same change in both reads cannot be told from the chip",
            .faults = { { .read = 1, .block = 0x200, .reading = 0, .byte = 9 },
                { .read = 2, .block = 0x200, .reading = 0, .byte = 9 } },
            .chipDiffersAt = { 0x209 } },
    };
    const std::vector<uint8_t> chip = Chip(4 * kBlock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        TwoReads reads(static_cast<uint32_t>(chip.size()));
        Feed(reads, chip, 1, c.faults);
        reads.StartSecondRead();
        std::map<uint32_t, int> readings = Feed(reads, chip, 2, c.faults);

        EXPECT_EQ(reads.lineErrorBlocks(), c.lineErrors);
        EXPECT_EQ(reads.unsettledBlocks(), c.unsettled);
        for (uint32_t offset = 0; offset < chip.size(); offset += kBlock) {
            auto expected = c.secondReadings.find(offset);
            // A block that was never fed would be added here with 0 readings and fail against the
            // expected 1.
            EXPECT_EQ(readings[offset], expected == c.secondReadings.end() ? 1 : expected->second) << offset;
        }
        std::vector<size_t> differsAt;
        for (size_t i = 0; i < chip.size(); ++i)
            if (reads.chip()[i] != chip[i])
                differsAt.push_back(i);
        EXPECT_EQ(differsAt, c.chipDiffersAt);
    }
}

TEST(TwoReads, ABlockTheWriterLeavesWhileAskedForAgainIsUnsettled)
{
    TwoReads reads(2 * kBlock);
    std::vector<uint8_t> block(kBlock, 0x11);
    EXPECT_TRUE(reads.Take(0, block));
    reads.Answered(0, true, true);
    reads.StartSecondRead();
    block[5] = 0x22;
    EXPECT_FALSE(reads.Take(0, block));
    // The Writer moved on although the block was not confirmed. Feed cannot produce this pair,
    // since there moving on requires the confirmation.
    reads.Answered(0, false, true);
    EXPECT_EQ(reads.unsettledBlocks(), std::vector<uint32_t> { 0 });
    // Offset 0 is also a valid last offset, so it takes anyTaken to tell one block read from none.
    EXPECT_EQ(reads.lastOffset(), 0u);
    EXPECT_TRUE(reads.anyTaken());
}

} // namespace
} // namespace kvw
