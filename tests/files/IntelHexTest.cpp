/*
 * Checks the conversion of Intel HEX text and files to a flat memory image, along with the small
 * digit and number readers and the status texts. Small builders make record lines with correct
 * checksums, and a table pairs such text with the status and image it must give. The file tests
 * then use the text conversion as their reference: the same content read from disk must give the
 * same result, even when a word is split between two pieces of the file. Malformed lines are
 * written out by hand, since the builders make only well-formed ones.
 */
#include "files/IntelHex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "files/FilePieces.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using Bytes = std::vector<uint8_t>;

// One record line with a correct checksum.
std::string Record(uint8_t type, uint16_t address, const Bytes& data = {})
{
    // Byte order on the line is count, address high, address low, type, then data. The count is a
    // single byte, so data must not exceed 255 bytes.
    Bytes bytes { static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
        type };
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    // The two's complement of the sum makes all bytes of the record add up to 0 modulo 256. Data
    // 1, 2, 3, 4 at 0x0010 sum to 0x1E, so the last byte is 0xE2.
    bytes.push_back(static_cast<uint8_t>(-sum));
    std::string line = ":";
    // Two digits and the terminating null that snprintf writes.
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line + "\n";
}

std::string Data(uint16_t address, const Bytes& data)
{
    return Record(0x00, address, data);
}
// The value counts units of 16 bytes: 0x1000 puts the data that follow at 0x10000 plus their own
// address.
std::string Segment(uint16_t paragraph)
{
    return Record(0x02, 0, { uint8_t(paragraph >> 8), uint8_t(paragraph) });
}
// The value is the upper half of a 32-bit address: 0x0002 moves the data that follow to 0x20000
// plus their own address.
std::string Linear(uint16_t upper)
{
    return Record(0x04, 0, { uint8_t(upper >> 8), uint8_t(upper) });
}
// Comes out as ":00000001FF" and a line end.
const std::string kEnd = Record(0x01, 0);

struct Placed {
    size_t address;
    Bytes bytes;
};

// Builds an expected image: fill everywhere, then the pieces in the order given, a later one
// covering an earlier one. The length must reach the end of the last piece, because the copy does
// not enlarge the vector.
Bytes Image(size_t length, uint8_t fill, const std::vector<Placed>& placed)
{
    Bytes image(length, fill);
    for (const auto& [address, bytes] : placed)
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(address));
    return image;
}

// The defaults describe a file that is accepted and holds nothing, so a case names only what
// differs from that.
struct HexCase {
    const char* intent;
    std::string text;
    // The highest address at which a record may begin, not the greatest image size: with 0x10000,
    // two bytes starting at 0x10000 are accepted and the image is 0x10002 long.
    uint32_t limit = 0x40000;
    uint8_t fill = 0xFF;
    HexStatus status = HexStatus::Ok;
    // Left empty in the rejecting cases, which therefore also require that no bytes from earlier
    // good records are handed back.
    Bytes image = {};
};

void PrintTo(const HexCase& c, std::ostream* out)
{
    *out << c.intent;
}

class IntelHexCases : public testing::TestWithParam<HexCase> { };

TEST_P(IntelHexCases, ConvertsAsTheRulesSay)
{
    const HexCase& c = GetParam();
    HexImage result = IntelHexToImage(c.text, c.limit, c.fill);
    EXPECT_EQ(result.status, c.status) << c.intent;
    EXPECT_EQ(result.image, c.image) << c.intent;
}

// Count, address, type, 34 data bytes and checksum make 1 + 2 + 1 + 34 + 1 = 39 bytes, which is 78
// digits plus the colon. The string also holds a line end, so the case that needs 80 characters
// keeps the first 78 and adds two digits.
const std::string kLongestRecord = Data(0x0000, Bytes(34, 0x5A)); // 79 characters with the colon

// Expected lengths follow from the highest address a record reaches. Segment 0x2000 with address
// 0x0001 gives 0x20001, so one byte there makes the image 0x20002 long. Base records replace each
// other instead of adding up: after linear 0x0001, segment 0x0100 puts the data at 0x1000, not
// 0x11000.
INSTANTIATE_TEST_SUITE_P(Records, IntelHexCases,
    testing::Values(HexCase { .intent = "one record at 0x0010: sixteen fill bytes, then its four bytes",
                        .text = Data(0x0010, { 1, 2, 3, 4 }) + kEnd,
                        .image = Image(20, 0xFF, { { 16, { 1, 2, 3, 4 } } }) },
        HexCase { .intent = "descending addresses give the ascending image",
            .text = Data(0x0010, { 5, 6 }) + Data(0x0000, { 1, 2 }) + kEnd,
            .image = Image(18, 0xFF, { { 0, { 1, 2 } }, { 16, { 5, 6 } } }) },
        HexCase { .intent = "a later record overwrites an earlier one",
            .text = Data(0x0000, { 1, 2, 3 }) + Data(0x0001, { 9 }) + kEnd,
            .image = { 1, 9, 3 } },
        HexCase { .intent = "a record after the end-of-file record is still placed",
            .text = Data(0x0000, { 1 }) + kEnd + Data(0x0001, { 2 }),
            .image = { 1, 2 } },
        HexCase { .intent = "two segments place their data at 0x10000 and 0x20000, fill between",
            .text = Segment(0x1000) + Data(0x0002, { 0xAA }) + Segment(0x2000) + Data(0x0001, { 0xBB }) + kEnd,
            .fill = 0x00,
            .image = Image(0x20002, 0x00, { { 0x10002, { 0xAA } }, { 0x20001, { 0xBB } } }) },
        HexCase { .intent = "a linear address record holding 0 leaves the 16-bit addresses",
            .text = Linear(0x0000) + Data(0x0003, { 7 }) + kEnd,
            .image = Image(4, 0xFF, { { 3, { 7 } } }) },
        HexCase { .intent = "a linear address record moves the data that follow by 64 KB units",
            .text = Data(0x0000, { 1 }) + Linear(0x0002) + Data(0x0003, { 7 }) + kEnd,
            .image = Image(0x20004, 0xFF, { { 0, { 1 } }, { 0x20003, { 7 } } }) },
        HexCase { .intent = "a segment record after a linear one replaces its base",
            .text = Linear(0x0001) + Segment(0x0100) + Data(0x0000, { 7 }) + kEnd,
            .image = Image(0x1001, 0xFF, { { 0x1000, { 7 } } }) },
        HexCase { .intent = "a linear record after a segment one replaces its base",
            .text = Segment(0x1000) + Linear(0x0000) + Data(0x0005, { 7 }) + kEnd,
            .image = Image(6, 0xFF, { { 5, { 7 } } }) },
        HexCase { .intent = "a record beginning at the limit is kept whole",
            .text = Segment(0x1000) + Data(0x0000, { 1, 2 }) + kEnd,
            .limit = 0x10000,
            .image = Image(0x10002, 0xFF, { { 0x10000, { 1, 2 } } }) },
        HexCase { .intent = "a record beginning one byte above the limit rejects the file",
            .text = Data(0x0000, { 1 }) + Segment(0x1000) + Data(0x0001, { 1 }) + kEnd,
            .limit = 0x10000,
            .status = HexStatus::SizeExceeded },
        HexCase { .intent = "limit 0 still takes a record at address 0",
            .text = Data(0x0000, { 1, 2 }) + kEnd,
            .limit = 0,
            .image = { 1, 2 } },
        HexCase { .intent = "lower-case digits read like upper-case ones",
            .text = ":04000000aBcDeF0199\n",
            .image = { 0xAB, 0xCD, 0xEF, 0x01 } },
        HexCase { .intent = "a wrong checksum is accepted", .text = ":0100000042FF\n", .image = { 0x42 } },
        HexCase { .intent = "a checksum left out is accepted", .text = ":0100000042\n", .image = { 0x42 } },
        HexCase {
            .intent = "a character that is not a hex digit counts 0", .text = ":01000000G4\n", .image = { 0x04 } },
        HexCase { .intent = "an empty data record still sets the image length",
            .text = Data(0x0004, {}) + kEnd,
            .image = Image(4, 0xFF, {}) },
        HexCase { .intent = "no data record gives an empty image",
            .text = Record(0x03, 0, { 0, 0, 0, 0 }) + Record(0x05, 0, { 0, 0, 0, 0 }) + kEnd },
        HexCase { .intent = "empty text gives an empty image", .text = "" },
        HexCase { .intent = "types 3, 5 and 0xFF are skipped",
            .text = Record(0x03, 0, { 1, 2, 3, 4 }) + Record(0x05, 0, { 1, 2, 3, 4 }) + Record(0xFF, 0, { 1 })
                + Data(0x0000, { 8 }),
            .image = { 8 } },
        HexCase { .intent = "CR LF line ends and blanks or tabs between records on one line",
            .text = ":0100000011EE\r\n:0100010022DC \t:0100020033C9\r\n",
            .image = { 0x11, 0x22, 0x33 } },
        HexCase { .intent = "words that don't start with a colon are ignored, even hex-looking ones",
            .text = "firmware v1.2\n0100000099\n" + Data(0x0000, { 1 }) + "end: 01000000FF00",
            .image = { 1 } },
        HexCase { .intent = "type 6 is unknown and rejects the file even after good records",
            .text = Data(0x0000, { 1 }) + Record(0x06, 0) + kEnd,
            .status = HexStatus::UnknownType },
        HexCase { .intent = "type 0xFE is unknown", .text = Record(0xFE, 0), .status = HexStatus::UnknownType },
        HexCase { .intent = "a record word of 79 characters (34 data bytes) is read",
            .text = kLongestRecord,
            .image = Bytes(34, 0x5A) },
        HexCase { .intent = "a record word of 80 characters is rejected",
            .text = kLongestRecord.substr(0, 78) + "00\n",
            .status = HexStatus::BadRecord },
        HexCase { .intent = "a byte count larger than the data present is rejected",
            .text = ":04000000010203\n",
            .status = HexStatus::BadRecord },
        HexCase { .intent = "a half data byte does not count as present",
            .text = ":02000000010\n",
            .status = HexStatus::BadRecord },
        HexCase { .intent = "a record without its full header is rejected",
            .text = ":0000000\n",
            .status = HexStatus::BadRecord },
        HexCase {
            .intent = "a lone colon is rejected", .text = Data(0, { 1 }) + " : ", .status = HexStatus::BadRecord },
        HexCase { .intent = "a segment record without its two data bytes is rejected",
            .text = ":00000002FE\n",
            .status = HexStatus::BadRecord }));

struct NumberCase {
    const char* text;
    uint32_t value;
};

// Each character moves the value up by four bits and adds its digit, with 0 for anything that is
// not a digit. So "8000H" becomes 0x80000, and in a ten-character text the first two digits are
// pushed out of the 32 bits.
TEST(HexTextToNumber, EveryCharacterTakesADigitPlace)
{
    const NumberCase cases[] = {
        { "0x0000", 0 }, // the default start address text
        { "0x8000", 0x8000 }, // leading zero and x count as zero digits
        { "8000", 0x8000 }, { "8000H", 0x80000 }, // a trailing non-digit still takes a place
        { "", 0 }, { "0x1234", 0x1234 }, { "abcDEF", 0xABCDEF }, // both cases
        { "123456789A", 0x3456789A }, // ten characters: the last eight count
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexTextToNumber(c.text), c.value) << '"' << c.text << '"';
}

// A result of 0 does not tell a '0' from a character that is no digit. The '\xFF' case covers a
// char that is negative where char is signed.
TEST(HexDigitValue, OnlyHexDigitsHaveValues)
{
    // The characters on each side of the digit ranges count 0.
    const std::pair<char, uint8_t> cases[]
        = { { '0', 0 }, { '9', 9 }, { 'a', 10 }, { 'f', 15 }, { 'A', 10 }, { 'F', 15 }, { '/', 0 }, { ':', 0 },
              { '@', 0 }, { 'G', 0 }, { '`', 0 }, { 'g', 0 }, { ' ', 0 }, { '\xFF', 0 } };
    for (const auto& [c, value] : cases)
        EXPECT_EQ(HexDigitValue(c), value) << "'" << c << "'";
}

TEST(IntelHexFile, ReadsTheFileLikeTheText)
{
    test::TempFolder folder;
    // The data start at address 2, so the two bytes before them must take the fill passed in, 0x00
    // here.
    const std::string text = Data(0x0002, { 1, 2 }) + kEnd;
    folder.Write("target.hex", text);
    HexImage fromFile = IntelHexFileToImage(folder.File("target.hex"), 0x10000, 0x00);
    EXPECT_EQ(fromFile.status, HexStatus::Ok);
    EXPECT_EQ(fromFile.image, (Bytes { 0, 0, 1, 2 }));
}

// A file gives the same result as its text wherever the end of a piece falls in a word: the
// word is placed so that the first piece ends after each of its characters in turn.
TEST(IntelHexFile, AWordCutByTheEndOfAPieceReadsAsAWhole)
{
    const std::string kTooLong = ":" + std::string(80, '0') + "\n";
    const struct {
        const char* intent;
        std::string word;
        std::string after;
    } cases[] = {
        { "a data record", Data(0x0010, Bytes(32, 0xA5)), kEnd },
        { "the longest record", kLongestRecord, kEnd },
        { "a record one character too long", kTooLong, kEnd },
        { "a word that is not a record", "padding" + std::string(90, 'x') + "\n", Data(0, { 7 }) },
        { "the last record, with no line end", Data(0x0001, { 1, 2, 3 }), "" },
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        // Drops the line end in the case with nothing after the word, so that the file stops right
        // at the word's last character.
        const std::string word = c.after.empty() ? c.word.substr(0, c.word.size() - 1) : c.word;
        // Starts at 1 and stops before the full size, so both pieces always hold part of the word.
        // Where the word keeps its line end, the last cut falls just before it, leaving the
        // complete record in the first piece and its end in the second.
        for (size_t cut = 1; cut < word.size(); ++cut) {
            // The blanks take up all but the last cut characters of the first piece. With cut 1,
            // only the word's first character is in it. Blanks just separate words, so they don't
            // change the image.
            const std::string text = std::string(kFilePiece - cut, ' ') + word + c.after;
            folder.Write("cut.hex", text);
            // The text conversion gets the whole string at once and so has no cut. Comparing with
            // it covers the rejected word as well as the accepted ones.
            const HexImage fromText = IntelHexToImage(text, 0x10000, 0xFF);
            const HexImage fromFile = IntelHexFileToImage(folder.File("cut.hex"), 0x10000, 0xFF);
            EXPECT_EQ(fromFile.status, fromText.status) << c.intent << ", cut after " << cut;
            EXPECT_EQ(fromFile.image, fromText.image) << c.intent << ", cut after " << cut;
        }
    }
}

TEST(IntelHexFile, AFileThatCantBeReadHasItsOwnStatus)
{
    test::TempFolder folder;
    EXPECT_EQ(IntelHexFileToImage(folder.File("missing.hex"), 0x10000, 0xFF).status, HexStatus::Unreadable);
    // A folder exists but can't be read as a file. It must give the same status as a missing file,
    // not pass for an empty one, which would be Ok.
    EXPECT_EQ(IntelHexFileToImage(folder.path(), 0x10000, 0xFF).status, HexStatus::Unreadable);
}

// The texts are compared character by character, spelling included. The Hex2BinCommand tests
// expect the same wording on standard error, so a change to one has to be made in both places.
TEST(HexStatusMessage, GivesTheUsersTexts)
{
    EXPECT_STREQ(HexStatusMessage(HexStatus::UnknownType), "Unkonw Intel HEX type!");
    EXPECT_STREQ(HexStatusMessage(HexStatus::SizeExceeded), "Load File Size is Exceed!");
    EXPECT_STREQ(HexStatusMessage(HexStatus::BadRecord), "Bad Intel HEX record!");
}

} // namespace
} // namespace kvw
