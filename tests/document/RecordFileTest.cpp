/*
 * Pins the text format of the record from both sides: what FormatRecord writes for given items,
 * and what ParseRecord makes of text that is complete, damaged or edited by hand. Sample and
 * SampleLines describe the same record as items and as lines; SampleEdited and SampleWith each
 * change a copy of one of them, so a case states only its difference. Parsing yields items and a
 * separate formatOk flag, and the read cases check both, since a bad format still delivers the
 * values found before the fault.
 */
#include "document/RecordFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/RecordTestData.h"

namespace kvw {
namespace {

TEST(RecordFileTest, FirstRunRecordIsExact)
{
    EXPECT_EQ(FormatRecord(RecordItems {}), kFirstRunRecord);
    // The size guards the shared constant itself, for instance against changed line ends, which
    // the comparison above cannot tell from an equal change in the writer.
    EXPECT_EQ(kFirstRunRecord.size(), 284u);
}

// Each value differs from the one in the first-run record, so an item that is dropped and left at
// its default shows up in a comparison.
RecordItems Sample()
{
    return { .comPort = 3,
        .filePath = "C:\\fw\\app.hex",
        .deviceName = "W78E052",
        .deviceInformation = "8K Flash, 256 RAM",
        .deviceFuseSize = 2,
        .deviceSize = 8192,
        .autoFunction = 31,
        .autoContent = "Erase Blank Program",
        .bufferSize = 4096,
        .bufferSum = 123456,
        .bufferStartAddress = 16,
        .bufferEndAddress = 4111,
        .fileNumber = 2 };
}

// The lines of Sample() as the program writes them, without their line ends.
std::vector<std::string> SampleLines()
{
    return { "14;//Total Items", "3;//COM PORT", "C:\\fw\\app.hex;//File Path", "W78E052;//Device Name",
        "8K Flash, 256 RAM;//Device Information", "2;//Device Fuse Size", "8192;//Device Size", "31;//Auto Function",
        "Erase Blank Program;//Auto Content", "4096;//Buffer Size", "123456;//Buffer Sum", "16;//Buffer Start Address",
        "4111;//Buffer End Address", "2;//File Number", "end;//Check Symbo" };
}

// The line end also follows the last line, as it does in a written record.
std::string Joined(const std::vector<std::string>& lines, std::string_view lineEnd = "\n")
{
    std::string text;
    for (const auto& line : lines)
        text += line + std::string(lineEnd);
    return text;
}

// The edit gets the lines by reference: index 0 is the count, 1 to 13 are the items in record
// order, and 14 is the end mark.
template <typename Edit> std::string SampleEdited(Edit edit)
{
    auto lines = SampleLines();
    edit(lines);
    return Joined(lines);
}

template <typename Edit> RecordItems SampleWith(Edit edit)
{
    RecordItems items = Sample();
    edit(items);
    return items;
}

// The items as parsing leaves them when no line is found: 0 and empty texts. RecordItems {} would
// not do here, as its defaults are those of a first run, such as "None" and 65536.
RecordItems Blank()
{
    return { .comPort = 0,
        .filePath = "",
        .deviceName = "",
        .deviceInformation = "",
        .deviceFuseSize = 0,
        .deviceSize = 0,
        .autoFunction = 0,
        .autoContent = "",
        .bufferSize = 0,
        .bufferSum = 0,
        .bufferStartAddress = 0,
        .bufferEndAddress = 0,
        .fileNumber = 0 };
}

TEST(RecordFileTest, ValuesWithoutSpecialCharactersKeepTheExactFormat)
{
    EXPECT_EQ(FormatRecord(Sample()), Joined(SampleLines()));
}

TEST(RecordFileTest, ReadsHandWrittenRecords)
{
    struct Case {
        const char* intent;
        std::string text;
        RecordItems expected;
        bool formatOk;
    };
    const Case cases[] = {
        { .intent = "as the program writes it", .text = Joined(SampleLines()), .expected = Sample(), .formatOk = true },
        { .intent = "carriage return and line feed line ends",
            .text = Joined(SampleLines(), "\r\n"),
            .expected = Sample(),
            .formatOk = true },
        { .intent = "a count above 14 adds nothing",
            .text = SampleEdited([](auto& lines) { lines[0] = "20;//Total Items"; }),
            .expected = Sample(),
            .formatOk = true },
        { .intent = "a count of 10 reads up to Buffer Sum",
            .text = SampleEdited([](auto& lines) { lines[0] = "10;//Total Items"; }),
            .expected = SampleWith([](RecordItems& items) {
                // Ten lines after the count run from COM PORT to Buffer Sum. The three items
                // behind them stay 0, and the end mark is not reached, hence the failed format.
                items.bufferStartAddress = 0;
                items.bufferEndAddress = 0;
                items.fileNumber = 0;
            }),
            .formatOk = false },
        { .intent = "an empty file", .text = "", .expected = Blank(), .formatOk = false },
        { .intent = "a bare 'end' value part stops the walk before the lines after it",
            .text = SampleEdited([](auto& lines) {
                // A count of 20 leaves room to read past the end mark, so only the mark itself can
                // stop the walk before "7;//more".
                lines[0] = "20;//Total Items";
                lines[14] = "end//Check Symbo";
                lines.push_back("7;//more");
            }),
            .expected = Sample(),
            .formatOk = true },
        { .intent = "a wrong end mark",
            .text = SampleEdited([](auto& lines) { lines[14] = "END;//Check Symbo"; }),
            .expected = Sample(),
            .formatOk = false },
        { .intent = "one item line too many pushes the end mark out of reach",
            .text = SampleEdited([](auto& lines) { lines.insert(lines.end() - 1, "9;//Extra"); }),
            .expected = Sample(),
            .formatOk = false },
        { .intent = "a missing item line moves the later values up one item",
            .text = SampleEdited([](auto& lines) { lines.erase(lines.begin() + 3); }),
            .expected = SampleWith([](RecordItems& items) {
                // With the Device Name line gone, each later value lands one item early. Auto
                // Function gets "Erase Blank Program", which has no leading digits and so reads 0;
                // File Number meets the end mark and stays 0 too, which leaves no end mark where
                // one is expected.
                items.deviceName = "8K Flash, 256 RAM";
                items.deviceInformation = "2";
                items.deviceFuseSize = 8192;
                items.deviceSize = 31;
                items.autoFunction = 0;
                items.autoContent = "4096";
                items.bufferSize = 123456;
                items.bufferSum = 16;
                items.bufferStartAddress = 4111;
                items.bufferEndAddress = 2;
                items.fileNumber = 0;
            }),
            .formatOk = false },
        { .intent = "a '%' that starts no escape is kept",
            .text = SampleEdited([](auto& lines) { lines[4] = "100% tested %2;//Device Information"; }),
            .expected = SampleWith([](RecordItems& items) { items.deviceInformation = "100% tested %2"; }),
            .formatOk = true },
    };
    for (const auto& c : cases) {
        ParsedRecord parsed = ParseRecord(c.text);
        EXPECT_EQ(parsed.items, c.expected) << c.intent;
        EXPECT_EQ(parsed.formatOk, c.formatOk) << c.intent;
    }
}

// Formats the items of each case and parses the result, which must give equal items. This holds
// only if '/', ';' and '%' inside a text are escaped, and if an empty text still takes up its own
// line. Items that a case does not name keep their first-run defaults.
TEST(RecordFileTest, WrittenRecordsReadBackInPlace)
{
    struct Case {
        const char* intent;
        RecordItems items;
    };
    const Case cases[] = {
        { .intent = "first-run values", .items = {} },
        { .intent = "a text spanning several lines", .items = { .autoContent = "Erase\nBlank Check\n" } },
        { .intent = "a text ending in a line feed", .items = { .filePath = "C:\\fw\\app.hex\n" } },
        { .intent = "empty texts keep the later items in place",
            .items = { .comPort = 4, .deviceName = "", .deviceInformation = "", .deviceFuseSize = 3 } },
        { .intent = "'/', ';' and '%' in texts",
            .items = { .filePath = "/home/tech/fw/app.hex",
                .deviceName = "//",
                .deviceInformation = "I/O port; 100% %2F%3B%25",
                .autoContent = ";/" } },
        { .intent = "texts that look like the end mark or hold carriage returns",
            .items = { .deviceName = "end", .deviceInformation = "a\r\nb\r" } },
        { .intent = "numbers above 2^31 and below 0",
            .items = { .comPort = -1,
                .deviceSize = 0xFFFFFFFFu,
                .bufferSum = 0x89ABCDEFu,
                .bufferEndAddress = 0x80000000u,
                .fileNumber = INT32_MIN } },
    };
    for (const auto& c : cases) {
        ParsedRecord parsed = ParseRecord(FormatRecord(c.items));
        EXPECT_EQ(parsed.items, c.items) << c.intent;
        EXPECT_TRUE(parsed.formatOk) << c.intent;
    }
}

TEST(RecordFileTest, WritesEscapesAndSignedNumbers)
{
    RecordItems items;
    // '/' and ';' have a meaning in the record and '%' starts an escape, so they are written as
    // %2F, %3B and %25, the percent sign with the character's code in hex.
    items.deviceInformation = "I/O; 100%";
    items.bufferSum = 0x89ABCDEFu;
    std::string text = FormatRecord(items);
    EXPECT_NE(text.find("\nI%2FO%3B 100%25;//Device Information\n"), std::string::npos) << text;
    // Unsigned values are written as signed 32-bit numbers: 0x89ABCDEF is 2309737967, and less
    // 2^32 that is -1985229329.
    EXPECT_NE(text.find("\n-1985229329;//Buffer Sum\n"), std::string::npos) << text;
}

} // namespace
} // namespace kvw
