/*
 * Checks how the chip catalogue and the chip information texts are read, and which warnings and
 * advice follow from them. Two tables of cases drive the parsers with text in memory; the Read
 * functions get real files in temporary folders, which adds the file names, the missing file and
 * the carriage returns. The list builders make catalogues of known byte lengths, so that a test
 * can put the 500-byte cut at a chosen place. Contents are checked along with the status, because
 * a text that fails its check still yields what could be read from it.
 */
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using Entries = std::vector<std::string>;

// One "NAME;" line per name; lineEnd follows every line but the last, lastEnd the last one.
std::string CatalogText(const Entries& lines, const std::string& lineEnd = "\n", const std::string& lastEnd = "\n")
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? lineEnd : lastEnd);
    return text;
}

// "CHIP000;" to "CHIPnnn;", nine bytes a line with its line feed.
Entries ChipLines(size_t count)
{
    Entries lines;
    for (size_t i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        // Padding to three digits (7 gives CHIP007;) keeps name order equal to number order and
        // the lines equally long: 55 of them take 495 bytes, so a 500-byte cut falls five bytes
        // into the 56th. count must not pass 1000, as 3 - number.size() would wrap round for a
        // fourth digit.
        lines.push_back("CHIP" + std::string(3 - number.size(), '0') + number + ";");
    }
    return lines;
}

// The names the parser should list for ChipLines(count), without the closing ';' and already in
// sorted order.
Entries ChipNames(size_t count)
{
    Entries names = ChipLines(count);
    for (auto& name : names)
        name.pop_back();
    return names;
}

// The fold over the comma operator appends the further lines in argument order. lines is a copy,
// so the caller's list stays as it was.
template <typename... More> Entries Concat(Entries lines, More... more)
{
    (lines.push_back(more), ...);
    return lines;
}

struct CatalogCase {
    const char* intent;
    std::string text;
    Entries entries;
    CatalogStatus status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CatalogCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CatalogCase& c, std::ostream* os)
{
    *os << c.intent;
}

class ParseCatalogTest : public testing::TestWithParam<CatalogCase> { };

TEST_P(ParseCatalogTest, ListsEntriesSortedAndChecksTheEndMark)
{
    const CatalogCase& c = GetParam();
    Catalog catalog = ParseCatalog(c.text);
    EXPECT_EQ(catalog.entries, c.entries);
    EXPECT_EQ(catalog.status, c.status);
}

// The expected lists fit one rule: the line feeds give the number of fields to take, and the last
// field taken is compared with "end" and dropped, unless it is the only one. "B;\nA;\nC;\nend;"
// has three line feeds, so B, A and C are taken; C is not the mark, yet it goes, and A, B remain.
// "B;\n\nA;\nend;\n" has four for three fields, so a fourth, empty field is dropped instead and
// "end" stays in the list. The sixty-line case has 55 complete lines, of which 54 are listed.
const CatalogCase kCatalogCases[] = {
    { .intent = "the list shows the names sorted",
        .text = "B;\nA;\nC;\nend;\n",
        .entries = { "A", "B", "C" },
        .status = CatalogStatus::Ok },
    { .intent = "no line feed after the end line: one name fewer and the end mark missed",
        .text = "B;\nA;\nC;\nend;",
        .entries = { "A", "B" },
        .status = CatalogStatus::LoadStatusError },
    { .intent = "only the end line: it is the one entry",
        .text = "end;\n",
        .entries = { "end" },
        .status = CatalogStatus::LoadStatusError },
    { .intent = "one name and the end line; the end's ';' is optional",
        .text = "A;\nend\n",
        .entries = { "A" },
        .status = CatalogStatus::Ok },
    { .intent = "the end mark is compared case-sensitively",
        .text = "A;\nB;\nEND;\n",
        .entries = { "A", "B" },
        .status = CatalogStatus::LoadStatusError },
    { .intent = "runs of ';' and leading ones separate like one",
        .text = ";;B;;\nA;\nend;;\n",
        .entries = { "A", "B" },
        .status = CatalogStatus::Ok },
    { .intent = "an empty line adds a line feed but no line: the end line becomes an entry",
        .text = "B;\n\nA;\nend;\n",
        .entries = { "A", "B", "end" },
        .status = CatalogStatus::LoadStatusError },
    { .intent = "more line feeds than fields: missing fields are empty entries",
        .text = "A;\n\n\n\n",
        .entries = { "", "", "A" },
        .status = CatalogStatus::LoadStatusError },
    { .intent = "letter case does not order; names equal but for case keep byte order",
        .text = "beta;\nAlpha;\nalpha;\nALPHA;\nGamma;\nend;\n",
        .entries = { "ALPHA", "Alpha", "alpha", "beta", "Gamma" },
        .status = CatalogStatus::Ok },
    { .intent = "names keep blanks and any character but ';'",
        .text = "KV 16/A;\nend;\n",
        .entries = { "KV 16/A" },
        .status = CatalogStatus::Ok },
    { .intent = "the text ends at a zero byte",
        .text = std::string("A;\nend;\n") + '\0' + "B;\n",
        .entries = { "A" },
        .status = CatalogStatus::Ok },
    { .intent = "cut at 500 bytes inside a line: all complete lines but the last are listed",
        .text = CatalogText(Concat(ChipLines(60), "end;")),
        .entries = ChipNames(54),
        .status = CatalogStatus::LoadStatusError },
    { .intent = "cut at 500 bytes with the end line the last complete one",
        .text = CatalogText(Concat(ChipLines(54), "end;", "TRAILING;")),
        .entries = ChipNames(54),
        .status = CatalogStatus::Ok },
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseCatalogTest, testing::ValuesIn(kCatalogCases));

TEST(ReadCatalogTest, CarriageReturnsAreDroppedBeforeTheCut)
{
    test::TempFolder folder;
    // With its carriage returns the text is 557 bytes: 54 lines of 10, 6 for the end line and 11
    // for the last. Cut at 500 before they are dropped, it would keep 50 lines and give 49 names
    // and an error. Dropped first, the end line closes at byte 491, and the cut takes just the
    // line feed of the last line.
    std::string text = CatalogText(Concat(ChipLines(54), "end;", "TRAILING;"), "\r\n", "\r\n");
    ASSERT_GT(text.size(), 550u);
    folder.Write(kCatalogFileName, text);
    Catalog catalog = ReadCatalog(folder.path());
    EXPECT_EQ(catalog.entries, ChipNames(54));
    EXPECT_EQ(catalog.status, CatalogStatus::Ok);
}

TEST(ReadCatalogTest, MissingCatalogueHasNoEntries)
{
    test::TempFolder folder;
    Catalog catalog = ReadCatalog(folder.path());
    EXPECT_EQ(catalog.status, CatalogStatus::CannotOpen);
    EXPECT_TRUE(catalog.entries.empty());
}

// The user's catalogue laid over the installation's: each case gives the two files, absent
// when empty.
TEST(ReadCatalogTest, TheUsersChipsAreAddedToTheInstalledOnes)
{
    // One absent file is no reason for a warning; the lack of both gives CannotOpen. The first
    // case also shows the merged order: "ab1" comes first because letter case does not order,
    // while plain byte order would put it last.
    const struct {
        const char* intent;
        std::string installed;
        std::string user;
        std::vector<std::string> entries;
        CatalogStatus status;
    } cases[] = {
        { "the user's new chips join the list in list order, a chip in both once", "KV96C20;\nTQ512031;\nend;\n",
            "ab1;\nTQ512031;\nend;\n", { "ab1", "KV96C20", "TQ512031" }, CatalogStatus::Ok },
        { "a user without a catalogue adds nothing", "KV96C20;\nend;\n", "", { "KV96C20" }, CatalogStatus::Ok },
        { "the user's catalogue alone still gives a list", "", "AB1;\nend;\n", { "AB1" }, CatalogStatus::Ok },
        { "a user's catalogue without its end mark is told", "KV96C20;\nend;\n", "AB1;\n", { "AB1", "KV96C20" },
            CatalogStatus::LoadStatusError },
        { "neither catalogue: nothing to show", "", "", {}, CatalogStatus::CannotOpen },
    };
    for (const auto& c : cases) {
        test::TempFolder installed;
        test::TempFolder user;
        if (!c.installed.empty())
            installed.Write(kCatalogFileName, c.installed);
        if (!c.user.empty())
            user.Write(kCatalogFileName, c.user);
        // settings and data are the same folder, so the cases do not depend on which of the two
        // the user's catalogue is looked for in.
        const ProgramFolders folders = {
            .mode = FolderMode::Installed, .installed = installed.path(), .settings = user.path(), .data = user.path()
        };
        Catalog catalog = ReadCatalog(folders);
        EXPECT_EQ(catalog.entries, c.entries) << c.intent;
        EXPECT_EQ(catalog.status, c.status) << c.intent;
    }
}

// A row that leaves status out expects Ok. sizeKb is the number as read, even when it is out of
// range; deviceSize is then 0.
struct InformationCase {
    const char* intent;
    std::string text;
    int32_t sizeKb;
    uint32_t deviceSize;
    InformationStatus status = InformationStatus::Ok;
};

void PrintTo(const InformationCase& c, std::ostream* os)
{
    *os << c.intent;
}

class ParseDeviceInformationTest : public testing::TestWithParam<InformationCase> { };

TEST_P(ParseDeviceInformationTest, ReadsTheLeadingSize)
{
    const InformationCase& c = GetParam();
    DeviceInformation information = ParseDeviceInformation(c.text);
    EXPECT_EQ(information.status, c.status);
    EXPECT_EQ(information.text, c.text);
    EXPECT_EQ(information.sizeKb, c.sizeKb);
    EXPECT_EQ(DeviceSizeBytes(information.sizeKb), c.deviceSize);
}

// The later rows sit on the edges of the arithmetic. 16384 * 1024 is exactly 2^24 and is accepted,
// 16385 is refused. 2097151 * 1024 is 1024 short of 2^31, and 4194305 * 1024 is 2^32 + 1024, which
// a 32-bit product would turn into a plausible 1024; so the range has to be checked before the
// product is narrowed.
const InformationCase kInformationCases[] = {
    { .intent = "size ended by K; line breaks kept",
        .text = "128K\r\nFlash MCU\r\n",
        .sizeKb = 128,
        .deviceSize = 131072 },
    { .intent = "a word first gives 0",
        .text = "Flash 64K\r\n",
        .sizeKb = 0,
        .deviceSize = 0,
        .status = InformationStatus::SizeOutOfRange },
    { .intent = "leading K's are skipped", .text = "KK16K", .sizeKb = 16, .deviceSize = 16384 },
    { .intent = "blanks before the number; any non-digit ends it",
        .text = "  32 KB",
        .sizeKb = 32,
        .deviceSize = 32768 },
    { .intent = "the largest the 24-bit end address reaches",
        .text = "16384K",
        .sizeKb = 16384,
        .deviceSize = 1u << 24 },
    { .intent = "1K more than the Writer addresses",
        .text = "16385K",
        .sizeKb = 16385,
        .deviceSize = 0,
        .status = InformationStatus::SizeOutOfRange },
    { .intent = "negative", .text = "-1K", .sizeKb = -1, .deviceSize = 0, .status = InformationStatus::SizeOutOfRange },
    { .intent = "2 GB",
        .text = "2097151K",
        .sizeKb = 2097151,
        .deviceSize = 0,
        .status = InformationStatus::SizeOutOfRange },
    { .intent = "4 GB + 1K, which 32 bits would wrap to 1K",
        .text = "4194305K",
        .sizeKb = 4194305,
        .deviceSize = 0,
        .status = InformationStatus::SizeOutOfRange },
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseDeviceInformationTest, testing::ValuesIn(kInformationCases));

TEST(ParseDeviceInformationTest, TextIsCutAt500BytesAndAtAZeroByte)
{
    // Five bytes of size line and 600 letters make 605, of which the cut keeps the five and 495
    // letters. The carriage return counts here, since this text keeps its line breaks.
    std::string longText = "96K\r\n" + std::string(600, 'x');
    EXPECT_EQ(ParseDeviceInformation(longText).text, longText.substr(0, 500));
    EXPECT_EQ(ParseDeviceInformation(std::string("8K\r\nA") + '\0' + "B").text, "8K\r\nA");
}

TEST(ReadDeviceInformationTest, ReadsNameDotInfInTheFolder)
{
    test::TempFolder folder;
    folder.Write("KV96C20.inf", "96K\r\nMCU\r\n");
    DeviceInformation information = ReadDeviceInformation(folder.path(), "KV96C20");
    EXPECT_EQ(information.status, InformationStatus::Ok);
    EXPECT_EQ(information.text, "96K\r\nMCU\r\n");
    EXPECT_EQ(information.sizeKb, 96);

    DeviceInformation missing = ReadDeviceInformation(folder.path(), "KV16A08");
    EXPECT_EQ(missing.status, InformationStatus::CannotOpen);
    EXPECT_EQ(missing.text, "");
    EXPECT_EQ(missing.sizeKb, 0);

    // Where the file system tells case apart (Linux, not Windows), another case is another file.
    if (!folder.Exists("kv96c20.inf")) {
        EXPECT_EQ(ReadDeviceInformation(folder.path(), "kv96c20").status, InformationStatus::CannotOpen);
    }
}

// ASSERT_TRUE leaves this helper and not the calling test, which goes on to its next message. The
// lines after it dereference the optional and need it to hold a value. Failures are reported at
// lines in here, so the expected text is what tells the calls apart.
void ExpectMessage(const std::optional<Message>& message, const char* text, const char* caption, MessageIcon icon)
{
    ASSERT_TRUE(message.has_value()) << text;
    EXPECT_EQ(message->text, text);
    EXPECT_EQ(message->caption, caption);
    EXPECT_EQ(message->icon, icon);
}

TEST(CatalogWarningTest, WarningsHaveTheirExactTexts)
{
    ExpectMessage(CatalogWarning(CatalogStatus::CannotOpen), "System can't be initialize ", "Warning Message",
        MessageIcon::Information);
    ExpectMessage(CatalogWarning(CatalogStatus::LoadStatusError), "Load Status Error!", "Warning Message",
        MessageIcon::Information);
    for (InformationStatus status : { InformationStatus::CannotOpen, InformationStatus::SizeOutOfRange })
        ExpectMessage(InformationWarning(status), "System can't find device information ", "Warning Message",
            MessageIcon::Information);
    EXPECT_FALSE(CatalogWarning(CatalogStatus::Ok));
    EXPECT_FALSE(InformationWarning(InformationStatus::Ok));
}

TEST(AdaptorBoardAdviceTest, AdvisesOnlyForExactNames)
{
    const char* flash = "Please used with Kelvora flash  adaptor board";
    ExpectMessage(AdaptorBoardAdvice("TQ41A30012R"), flash, "System", MessageIcon::Warning);
    ExpectMessage(AdaptorBoardAdvice("TQ41A20011R"), flash, "System", MessageIcon::Warning);
    ExpectMessage(AdaptorBoardAdvice("TQ512031"),
        "Please used with KVW2205 adaptor board \nRemove J7 and J9 conector(only for KVW7310 P3K2 PCB)", "System",
        MessageIcon::Warning);
    // Near misses of listed names: another letter case, a trailing blank and a shortened name,
    // then another chip and the empty name. A lookup by prefix, or one that trims or folds case,
    // would fail here.
    for (const char* other : { "tq41a30012r", "TQ512031 ", "TQ5120", "TQ60731", "" })
        EXPECT_FALSE(AdaptorBoardAdvice(other)) << other;
}

} // namespace
} // namespace kvw
