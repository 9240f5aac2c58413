/*
 * Checks an overlay, a run of bytes that replaces part of a larger image without changing the
 * image itself. One test applies an overlay to blocks that lie before, across, inside and after
 * it; the other builds overlays on an opened file and checks by how much each one shifts the
 * image's sum.
 */
#include "session/ImageOverlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/BufferFile.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ImageOverlayTest, LaysItsBytesOverEveryBlockItTouches)
{
    // Covers addresses 510 to 513, so it straddles 512. The block at 508 takes 1 and 2 at its
    // indexes 2 and 3; the block at 512 takes 3 and 4 at 0 and 1.
    ImageOverlay overlay { .address = 510, .bytes = { 1, 2, 3, 4 } };
    struct Case {
        const char* intent;
        uint32_t blockAddress;
        Bytes block;
        Bytes expected;
    } cases[] = {
        { "the block before holds nothing of it", 0, Bytes(4, 0xEE), Bytes(4, 0xEE) },
        { "the first block ends with its first two bytes", 508, Bytes(4, 0xEE), { 0xEE, 0xEE, 1, 2 } },
        { "the next block starts with the other two", 512, Bytes(4, 0xEE), { 3, 4, 0xEE, 0xEE } },
        { "a block inside it takes its middle", 511, Bytes(2, 0xEE), { 2, 3 } },
        { "the block after holds nothing of it", 514, Bytes(4, 0xEE), Bytes(4, 0xEE) },
    };
    // The cases are not const because ApplyTo writes into the block it is given.
    for (Case& c : cases) {
        SCOPED_TRACE(c.intent);
        overlay.ApplyTo(c.block, c.blockAddress);
        EXPECT_EQ(c.block, c.expected);
    }
    Bytes untouched(4, 0xEE);
    ImageOverlay {}.ApplyTo(untouched, 0);
    EXPECT_EQ(untouched, Bytes(4, 0xEE)) << "an empty overlay changes nothing";
}

TEST(ImageOverlayTest, SumCountsWhatItReplacesAsTheBufferSumDoes)
{
    test::TempFolder folder;
    folder.Write("BufferData.bin", std::string("\x10\x20\x30", 3));
    BufferFile image;
    ASSERT_EQ(image.Open(folder.File("BufferData.bin")), BufferFile::OpenStatus::Open);

    // 0x21 replaces 0x20 and 0x31 replaces 0x30, one more each, which makes 2.
    EXPECT_EQ(OverlayOnImage(image, 1, { 0x21, 0x31 }).sumDelta, 2u);
    // 0x00 for 0x30 takes away 48 and 0x05 past the end adds 5: -43, held as 4294967253.
    EXPECT_EQ(OverlayOnImage(image, 2, { 0x00, 0x05 }).sumDelta, uint32_t(5 - 0x30))
        << "a byte past the file's end counts 0; a smaller byte takes away, modulo 2^32";
    Bytes block(3, 0);
    image.ReadAt(0, block);
    EXPECT_EQ(block, (Bytes { 0x10, 0x20, 0x30 })) << "the image itself stays as it is";
}

} // namespace
} // namespace kvw
