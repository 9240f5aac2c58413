/*
 * Checks the parsing of command file text and the loading of such a file into a packet buffer. The
 * cases turn on one rule: the first value must equal the number of line feeds minus 2, counted up
 * to a zero byte and within the first 500 bytes. A count that passes gives the packet its size,
 * and count minus 2 of its bytes are to be sent. Parsing is checked on text alone, while loading
 * goes through a temporary folder and also checks the messages shown and which buffer bytes were
 * written.
 */
#include "session/CommandFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/SerialLink.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

// A count line, two header lines, one line per byte value and a closing line without values:
// the layout whose count is the number of byte lines plus 2.
std::string Kcs(int count, const std::vector<std::string>& bytes, const std::string& lineEnd = "\n")
{
    // With n byte lines the text holds n + 4 line feeds, so a count of n + 2 passes: three bytes
    // give 7 line feeds and count 5. This needs a lineEnd with exactly one line feed in it.
    std::string text
        = std::to_string(count) + ";//Packet Count" + lineEnd + "1;//Version" + lineEnd + "0;//Reserved" + lineEnd;
    for (const auto& value : bytes)
        text += value + ";//byte" + lineEnd;
    return text + "//End" + lineEnd;
}

// Lines of comment only, each adding a line feed but no value.
std::string CommentLines(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "//spare\n";
    return text;
}

// 507 bytes with 64 line feeds, of which 63 lie within the first 500 bytes.
std::string LongFile(int count)
{
    return std::to_string(count) + ";//Packet Count\n1;\n0;\n7;\n" + CommentLines(60);
}

// The packet expected from LongFile: its single value after the headers, then zeros up to the
// count. The size must be at least 1, since the first byte is written without a check.
std::vector<uint8_t> SevenThenZeros(size_t size)
{
    std::vector<uint8_t> packet(size, 0);
    packet[0] = 7;
    return packet;
}

// The packet is as long as the count, while sendCount is 2 less; the bytes past sendCount are
// placed but not sent.
struct LoadedCase {
    const char* intent;
    std::string text;
    std::vector<uint8_t> packet;
    int sendCount;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadedCase. Without it a failing case would be reported as a dump of raw bytes.
void PrintTo(const LoadedCase& c, std::ostream* os)
{
    *os << c.intent;
}

class ParseLoadedTest : public testing::TestWithParam<LoadedCase> { };

TEST_P(ParseLoadedTest, PlacesThePacket)
{
    const LoadedCase& c = GetParam();
    CommandFile file = ParseCommandFile(c.text);
    EXPECT_EQ(file.status, CommandFileStatus::Loaded);
    EXPECT_EQ(file.packet, c.packet);
    EXPECT_EQ(file.sendCount, c.sendCount);
}

// The first three values of a text are the count and two headers, so the packet starts at the
// fourth. A text short of line feeds is filled up with comment lines: one byte value gives 5, and
// two comments bring it to the 7 that count 5 needs. In the zero byte case the 5 line feeds before
// the zero match count 3; counting the two after it would give 7 and fail.
const LoadedCase kLoadedCases[] = {
    { .intent = "three bytes sent, two more placed as 0",
        .text = Kcs(5, { "10", "20", "30" }),
        .packet = { 10, 20, 30, 0, 0 },
        .sendCount = 3 },
    { .intent = "fewer values than the count: missing bytes are 0",
        .text = Kcs(5, { "10" }) + CommentLines(2),
        .packet = { 10, 0, 0, 0, 0 },
        .sendCount = 3 },
    { .intent = "bytes taken modulo 256; text without digits and hexadecimal read as 0",
        .text = Kcs(8, { "300", "-1", "256", "0x10", "x", " +7" }),
        .packet = { 44, 255, 0, 0, 0, 7, 0, 0 },
        .sendCount = 6 },
    { .intent = "carriage returns fall into the comments",
        .text = Kcs(5, { "10", "20", "30" }, "\r\n"),
        .packet = { 10, 20, 30, 0, 0 },
        .sendCount = 3 },
    { .intent = "header values change nothing",
        .text = "5;//count\n-999;//h1\n65536;//h2\n10;//b\n20;//b\n30;//b\n//End\n",
        .packet = { 10, 20, 30, 0, 0 },
        .sendCount = 3 },
    { .intent = "values of all lines form one list; runs of ';' and comments with ';' split nothing",
        .text = "5;;1;//a;b;c\n0;;10;20;//y\n;;30;;//x\n//\n//\n//\n//\n",
        .packet = { 10, 20, 30, 0, 0 },
        .sendCount = 3 },
    { .intent = "count 2 passes with nothing to send",
        .text = "2;\n1;\n0;\n//End\n",
        .packet = { 0, 0 },
        .sendCount = 0 },
    { .intent = "line feeds past the zero byte do not count",
        .text = Kcs(3, { "9" }) + std::string(1, '\0') + "\n\n",
        .packet = { 9, 0, 0 },
        .sendCount = 1 },
    { .intent = "a long file's count of the line feeds within 500 bytes passes",
        .text = LongFile(61),
        .packet = SevenThenZeros(61),
        .sendCount = 59 },
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseLoadedTest, testing::ValuesIn(kLoadedCases));

struct RejectedCase {
    const char* intent;
    std::string text;
};

void PrintTo(const RejectedCase& c, std::ostream* os)
{
    *os << c.intent;
}

class ParseRejectedTest : public testing::TestWithParam<RejectedCase> { };

TEST_P(ParseRejectedTest, FailsTheFormatWithoutPacket)
{
    CommandFile file = ParseCommandFile(GetParam().text);
    EXPECT_EQ(file.status, CommandFileStatus::BadFormat);
    // A packet or send count left over from a refused text would look usable to a caller that
    // reads it without the status.
    EXPECT_TRUE(file.packet.empty());
    EXPECT_EQ(file.sendCount, 0);
}

// Counts 1, 0 and -1 do equal their line feeds minus 2, so it takes a lower bound of 2 on the
// count to refuse them. LongFile(62) matches all 64 line feeds, one more than lie within the
// limit.
const RejectedCase kRejectedCases[] = {
    { .intent = "count one too high", .text = Kcs(6, { "10", "20", "30" }) },
    { .intent = "count one too low", .text = Kcs(4, { "10", "20", "30" }) },
    { .intent = "count 1 matching three line feeds would send -1 bytes", .text = "1;\n\n\n" },
    { .intent = "count 0 matching two line feeds", .text = "0;\n\n" },
    { .intent = "count -1 matching one line feed", .text = "-1;//x\n" },
    { .intent = "empty file", .text = "" },
    { .intent = "a long file's count of every line feed", .text = LongFile(62) },
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseRejectedTest, testing::ValuesIn(kRejectedCases));

TEST(ParseCommandFileTest, LongFileReallyExceedsTheLimit)
{
    // Keeps the two LongFile cases meaningful: with a limit of 507 or more the 64th line feed
    // would count as well, and nothing would be cut off.
    ASSERT_GT(LongFile(61).size(), kCommandFileLimit);
}

// A value that none of the test files contains, so a byte written by a load can be told from one
// left alone.
constexpr uint8_t kUntouched = 0xEE;

class LoadCommandFileTest : public testing::Test {
protected:
    // Runs after the member initialiser has zeroed the buffer. Left at zero, the buffer could not
    // show whether the padding zeros of a packet were written.
    LoadCommandFileTest() { buffer.fill(kUntouched); }

    // The bytes to send, 0 when the file was refused.
    size_t Load(const std::string& name)
    {
        size_t count = 0;
        // The count is read only after the call has returned, because the condition is evaluated
        // before either branch. A loaded file with count 2 gives 0 as well, so the tests look at
        // prompts.shown to tell it from a refusal.
        return LoadCommandFile(folder.File(name), buffer, prompts, count) == CommandFileStatus::Loaded ? count : 0;
    }

    bool BufferUntouched() const
    {
        return std::ranges::all_of(buffer, [](uint8_t b) { return b == kUntouched; });
    }

    test::TempFolder folder;
    test::RecordingPrompts prompts;
    std::array<uint8_t, kPacketLimit> buffer {};
};

TEST_F(LoadCommandFileTest, PlacesCountBytesAndReturnsTheBytesToSend)
{
    folder.Write("KV16A08_Erase.kcs", Kcs(5, { "1", "2", "3" }));
    EXPECT_EQ(Load("KV16A08_Erase.kcs"), 3);
    EXPECT_TRUE(prompts.shown.empty());
    // Count 5 places five bytes although three are to be sent; the sixth must still hold the fill
    // value.
    EXPECT_EQ(
        std::vector<uint8_t>(buffer.begin(), buffer.begin() + 6), (std::vector<uint8_t> { 1, 2, 3, 0, 0, kUntouched }));
}

TEST_F(LoadCommandFileTest, CountTwoPlacesTwoBytesAndSendsNothingWithoutMessage)
{
    folder.Write("KV16A08_Lock.kcs", Kcs(2, {}));
    EXPECT_EQ(Load("KV16A08_Lock.kcs"), 0);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], kUntouched);
}

struct FailureCase {
    const char* intent;
    std::optional<std::string> content; // none: the file does not exist
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.intent;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one of the fixture.
class LoadCommandFileFailureTest : public LoadCommandFileTest, public testing::WithParamInterface<FailureCase> { };

TEST_P(LoadCommandFileFailureTest, ShowsItsMessageAndLeavesTheBufferAlone)
{
    const FailureCase& c = GetParam();
    // The folder is new for each test, so without content the file is absent and opening it fails.
    if (c.content)
        folder.Write("None_Erase.kcs", *c.content);
    EXPECT_EQ(Load("None_Erase.kcs"), 0);
    // An assertion that ends the test, since the next lines index the first message.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, c.message);
    EXPECT_EQ(prompts.shown[0].caption, kCaptionWriter);
    EXPECT_TRUE(BufferUntouched());
}

const FailureCase kFailureCases[] = {
    { .intent = "no chip selected yet: None_Erase.kcs is absent",
        .content = std::nullopt,
        .message = "Open Command File FAIL!" },
    { .intent = "count one too high", .content = Kcs(6, { "1", "2", "3" }), .message = "The Format is FAIL!" },
    { .intent = "count 1 that matches its line feeds", .content = "1;\n1;\n0;\n", .message = "The Format is FAIL!" },
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadCommandFileFailureTest, testing::ValuesIn(kFailureCases));

} // namespace
} // namespace kvw
