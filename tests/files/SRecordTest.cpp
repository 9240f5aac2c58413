/*
 * Tests the S-record reader on records that SRecordLine assembles, so that count and checksum are
 * right unless a test spoils them. Most texts pass through ReadText, which gives the reader a
 * fresh ImageBuilder and returns the reader's verdict, the image and the builder's placement
 * status together. The cases cover placement by address, refusal with a line number, addresses
 * outside the chip, and a file longer than kFilePiece. Format and range are judged apart: a
 * well-formed text can read successfully while its data do not fit.
 */
#include "files/SRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/FilePieces.h"
#include "files/ImageBuilder.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

// One record with its count and checksum worked out: "S" + type, then address and data bytes.
std::string SRecordLine(char type, int addressBytes, uint32_t address, const std::vector<uint8_t>& data)
{
    // The count covers the address, the data and the checksum byte itself, hence the 1: two
    // address and three data bytes give 06. It must fit one byte, so the data can be at most 254
    // bytes less the address width.
    std::vector<uint8_t> bytes { static_cast<uint8_t>(addressBytes + data.size() + 1) };
    // The address goes high byte first; bits above the given width are dropped.
    for (int i = addressBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    // The checksum is the complement of the sum's low byte, count included: 03 00 00 sums to 3 and
    // gives FC, so an empty S9 is S9030000FC.
    bytes.push_back(static_cast<uint8_t>(~sum));
    std::string text = std::string("S") + type;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text + "\n";
}

struct SRecordRead {
    ReadOutcome outcome;
    std::vector<uint8_t> image;
    PlaceStatus placed;
};

// The fill 0xEE occurs in no expected data byte, so a gap shows in the image.
SRecordRead ReadText(const std::string& text, uint32_t limit = 0x10000, uint64_t base = 0)
{
    ImageBuilder builder({ .limit = limit, .fill = 0xEE, .base = base });
    ReadOutcome outcome = ReadSRecordText(text, builder);
    // Braced values are evaluated left to right, so the image is taken before the status is asked
    // for.
    return { outcome, builder.TakeImage(), builder.Status() };
}

const std::string kHeader = SRecordLine('0', 2, 0, { 'H', 'D', 'R' });

// The digits in lower case, the line ended by CR LF.
std::string LowerCaseCrLf(std::string record)
{
    // Starts at 1 because the S stays a capital; only the digits change case.
    for (size_t i = 1; i < record.size(); ++i)
        record[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(record[i])));
    // The record must already end in a line feed, as SRecordLine leaves it; the CR goes just
    // before it.
    record.insert(record.size() - 1, "\r");
    return record;
}

TEST(SRecordTest, DataOfEveryAddressWidthLandsAtItsAddress)
{
    std::string endWithoutLineEnd = SRecordLine('9', 2, 0, {});
    endWithoutLineEnd.pop_back();
    struct Case {
        const char* intent;
        std::string text;
        std::vector<uint8_t> image;
    } cases[] = {
        { "S1 with header, count and end",
            kHeader + SRecordLine('1', 2, 2, { 1, 2 }) + SRecordLine('5', 2, 1, {}) + SRecordLine('9', 2, 0, {}),
            { 0xEE, 0xEE, 1, 2 } },
        { "S2 and S3, out of order, no end record", SRecordLine('3', 4, 4, { 3 }) + SRecordLine('2', 3, 1, { 9 }),
            { 0xEE, 9, 0xEE, 0xEE, 3 } },
        { "a later record for the same address wins", SRecordLine('1', 2, 0, { 1, 2 }) + SRecordLine('1', 2, 1, { 7 }),
            { 1, 7 } },
        { "CR LF, lower-case digits, a blank line, no last line end",
            "\r\n" + LowerCaseCrLf(SRecordLine('1', 2, 0, { 0xAB, 0xCD })) + "\n" + endWithoutLineEnd, { 0xAB, 0xCD } },
        { "S6 counts as S5 does, S7 and S8 end",
            SRecordLine('2', 3, 0, { 5 }) + SRecordLine('6', 3, 1, {}) + SRecordLine('8', 3, 0, {})
                + SRecordLine('7', 4, 0, {}),
            { 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        SRecordRead read = ReadText(c.text);
        // Ends the whole test at the first text refused, since its image would say nothing about
        // placement.
        ASSERT_EQ(read.outcome.status, ReadStatus::Read) << read.outcome.problem;
        EXPECT_EQ(read.image, c.image);
    }
}

TEST(SRecordTest, ABadRecordIsRefusedByItsLineAndWhatIsWrong)
{
    const std::string good = SRecordLine('1', 2, 0, { 1, 2, 3 });
    std::string wrongSum = good;
    // The last character is the line feed, so this changes the checksum's low digit: F3 becomes
    // F0.
    wrongSum[wrongSum.size() - 2] = wrongSum[wrongSum.size() - 2] == '0' ? '1' : '0';
    std::string shortCount = good;
    // The true count is 06. Lowering it also makes the checksum wrong, so the message expected
    // below shows that the count is judged first.
    shortCount.replace(2, 2, "05");
    struct Case {
        const char* intent;
        std::string line;
        const char* problem;
    } cases[] = {
        { "checksum", wrongSum, "the checksum is" },
        { "byte count", shortCount, "the byte count says 5 bytes, the record holds 6" },
        { "not a digit", "S1050000GGBB95\n", "a character that is not a hexadecimal digit" },
        { "odd digits", "S10500001\n", "not whole bytes" },
        { "no S", ":0400100001020304E2\n", "not an S-record: it does not begin with S" },
        { "S4", SRecordLine('4', 2, 0, {}), "not an S-record type: S4" },
        { "too short for its address", "S3030000FC\n", "too short for its 4-byte address" },
        { "a count that disagrees", SRecordLine('5', 2, 3, {}),
            "the count record says 3 data records, 1 came before it" },
        { "longer than any record", "S1" + std::string(600, '0') + "\n", "longer than any S-record" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        SRecordRead read = ReadText(kHeader + good + c.line + good);
        EXPECT_EQ(read.outcome.status, ReadStatus::Malformed);
        EXPECT_TRUE(read.outcome.problem.starts_with("line 3: ")) << read.outcome.problem;
        EXPECT_NE(read.outcome.problem.find(c.problem), std::string::npos) << read.outcome.problem;
    }
}

TEST(SRecordTest, DataOutsideTheChipAreFollowedForTheirRange)
{
    // Every byte must lie in the chip: a record that runs past its end is refused, unlike HEX.
    SRecordRead past = ReadText(SRecordLine('1', 2, 0x0E, { 1, 2, 3 }), 0x10);
    // The text itself is sound, so it reads; only the placement fails, because 0x0E plus 3 bytes
    // ends at 0x11, past the limit of 0x10.
    EXPECT_EQ(past.outcome.status, ReadStatus::Read);
    EXPECT_EQ(past.placed, PlaceStatus::BeyondLimit);

    ImageBuilder builder({ .limit = 0x100, .fill = 0xFF, .base = 0x08000000 });
    ASSERT_EQ(
        ReadSRecordText(SRecordLine('3', 4, 0x08000010, { 1 }) + SRecordLine('3', 4, 0x0800FFF0, { 2, 3 }), builder)
            .status,
        ReadStatus::Read);
    // Less the base, the records start at 0x10 and 0xFFF0, and only the first is within 0x100. The
    // lowest and highest addresses still take in the one that does not fit, the highest being its
    // last byte.
    EXPECT_EQ(builder.Status(), PlaceStatus::BeyondLimit);
    EXPECT_EQ(builder.LowestAddress(), 0x08000010u);
    EXPECT_EQ(builder.HighestAddress(), 0x0800FFF1u);

    SRecordRead fits = ReadText(SRecordLine('3', 4, 0x08000010, { 1 }), 0x100, 0x08000000);
    EXPECT_EQ(fits.placed, PlaceStatus::Ok);
    // Offset 0x10 plus one byte: the size counts from the base, not from address zero.
    EXPECT_EQ(fits.image.size(), 0x11u);
}

TEST(SRecordTest, AFileReadInPiecesGivesTheImageOfItsWholeText)
{
    test::TempFolder folder;
    std::string text;
    std::vector<uint8_t> expected;
    // Each 32 data bytes become a line of 77 characters, so the text grows to more than three
    // times kFilePiece.
    for (uint32_t address = 0; expected.size() < 3 * kFilePiece / 2; address += 32) {
        std::vector<uint8_t> data(32);
        // Each record starts 96 higher than the one before, modulo 256, so neighbours swapped or
        // misplaced would change the image.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(address * 3 + i);
        text += SRecordLine('2', 3, address, data);
        expected.insert(expected.end(), data.begin(), data.end());
    }
    folder.Write("big.srec", text);
    ImageBuilder builder({ .limit = 0x1000000, .fill = 0xFF });
    ASSERT_EQ(ReadSRecordFile(folder.File("big.srec"), builder).status, ReadStatus::Read);
    EXPECT_EQ(builder.TakeImage(), expected);
    EXPECT_EQ(ReadSRecordFile(folder.File("missing.srec"), builder).status, ReadStatus::Unreadable);
}

} // namespace
} // namespace kvw
