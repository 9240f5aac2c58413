/*
 * Opens, empties and saves the chip buffer through the buffer commands and checks that three
 * things agree: the buffer file on disk, the document's settings and the messages shown. A test
 * writes a source file, OpenIntoBuffer tells its kind, places its bytes and updates the settings,
 * and the test then reads the buffer file back. A refused file must change neither buffer nor
 * settings. The last test attaches views, which have to hear of the changes as they are made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "files/ChosenFile.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

using test::RecordingPrompts;
using test::TempFolder;

constexpr uint32_t kChipSize = 0x2000;

// Byte i is i * 7 + seed, cut to 8 bits: 1, 8, 15 and so on for seed 1. 7 is odd, so 256 bytes in
// a row are all different and a copy shifted by a few bytes shows up; another seed gives other
// content.
std::string Pattern(size_t length, int seed = 1)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

// folder and prompts are declared before doc because doc is built from them and must be destroyed
// first.
class BufferCommandsTest : public ::testing::Test {
protected:
    BufferCommandsTest()
    {
        // The chip size has to be set before a file is opened, since it bounds what is placed and
        // saved.
        doc.settings.Edit([](SettingValues& values) { values.deviceSize = kChipSize; });
    }

    std::string Buffer() const { return folder.Read(kBufferFileName); }

    // Source files go under in/, apart from the buffer file in the folder itself. With AllFull,
    // the default here, everything outside the placed bytes becomes 0xFF.
    OpenResult Open(const std::string& name, const std::string& contents, const std::string& start = "0x0000",
        BufferFill fill = BufferFill::AllFull)
    {
        folder.Write("in/" + name, contents);
        return OpenIntoBuffer(doc, { folder.File("in/" + name), start, fill }, prompts);
    }

    TempFolder folder;
    RecordingPrompts prompts;
    SysDoc doc { folder.path(), prompts };
};

TEST_F(BufferCommandsTest, BinaryFileFillsThenPlacesAtTheStartAddress)
{
    struct Case {
        const char* intent;
        const char* start;
        uint32_t placedAt;
    } cases[] = {
        { .intent = "default start text", .start = "0x0000", .placedAt = 0 },
        { .intent = "text without prefix is hexadecimal", .start = "1000", .placedAt = 0x1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        std::string file = Pattern(100);
        ASSERT_EQ(Open("code.bin", file, c.start), OpenResult::Loaded);
        // The second load must also wipe the first: with AllFull the 100 bytes at 0 are 0xFF again
        // once the file lies at 0x1000.
        std::string expected(kChipSize, '\xFF');
        expected.replace(c.placedAt, 100, file);
        EXPECT_EQ(Buffer(), expected);
        EXPECT_EQ(doc.settings->bufferSize, 100u);
        EXPECT_EQ(doc.settings->bufferStartAddress, c.placedAt);
        EXPECT_EQ(doc.settings->filePath, folder.File("in/code.bin") + "\n");
        // The sum covers the whole chip, fill included: 8092 bytes of 0xFF besides the file's 100.
        // The cast matters where char is signed, as 0xFF would otherwise count as -1.
        uint32_t sum = std::accumulate(
            expected.begin(), expected.end(), 0u, [](uint32_t s, char b) { return s + static_cast<uint8_t>(b); });
        EXPECT_EQ(doc.settings->bufferSum, sum);
    }
    // The end address is that of the last byte placed: 0x1000 + 100 - 1 = 0x1063.
    EXPECT_EQ(doc.settings->bufferEndAddress, 0x1063u) << "the end address follows the higher load";
}

TEST_F(BufferCommandsTest, FileLargerThanTheChipIsCutAtTheChipEnd)
{
    // The file has 8492 bytes, of which 8192 are read. From 0x10 on only 0x1FF0 of those fit, so
    // the last 16 bytes read are dropped while bufferSize still says 0x2000.
    std::string file = Pattern(kChipSize + 300);
    ASSERT_EQ(Open("big.bin", file, "10"), OpenResult::Loaded);
    EXPECT_EQ(doc.settings->bufferSize, kChipSize) << "counts every byte read";
    std::string buffer = Buffer();
    ASSERT_EQ(buffer.size(), kChipSize);
    EXPECT_EQ(buffer.substr(0x10), file.substr(0, kChipSize - 0x10));
}

TEST_F(BufferCommandsTest, DontCareKeepsBytesOutsideThePlacedRange)
{
    ASSERT_EQ(Open("a.bin", std::string(kChipSize, '\x11')), OpenResult::Loaded);
    ASSERT_EQ(Open("b.bin", std::string(16, '\x22'), "0x0100", BufferFill::DontCare), OpenResult::Loaded);
    std::string expected(kChipSize, '\x11');
    expected.replace(0x100, 16, std::string(16, '\x22'));
    EXPECT_EQ(Buffer(), expected);
    EXPECT_EQ(doc.settings->bufferEndAddress, kChipSize - 1) << "never moves down";
}

TEST_F(BufferCommandsTest, HexImageGapsHoldTheFillEvenUnderDontCare)
{
    ASSERT_EQ(Open("a.bin", std::string(kChipSize, '\x11')), OpenResult::Loaded);
    // The record puts 4 bytes at 0x100. The file becomes an image that starts at address 0, with
    // 0xFF in the gap, and DontCare keeps only what lies past that image: 0x100 + 4 = 0x104 bytes
    // are written over the 0x11s.
    ASSERT_EQ(
        Open("FIRMWARE.HEX", ":0401000001020304F1\n:00000001FF\n", "0x0000", BufferFill::DontCare), OpenResult::Loaded);
    std::string buffer = Buffer();
    EXPECT_EQ(buffer.substr(0, 0x100), std::string(0x100, '\xFF'));
    EXPECT_EQ(buffer.substr(0x100, 4), std::string("\x01\x02\x03\x04"));
    EXPECT_EQ(buffer.substr(0x104, 4), std::string(4, '\x11'));
    EXPECT_EQ(doc.settings->bufferSize, 0x104u);
    EXPECT_TRUE(folder.Exists("KVW7310_Temp.bin")) << "the converted image stays beside the program";
}

TEST_F(BufferCommandsTest, KindIsToldByTheLowerCasedName)
{
    // Three letters are no Intel HEX, so loading them proves that the file was taken as binary.
    ASSERT_EQ(Open("firmware.bin.hex", "ABC"), OpenResult::Loaded) << ".bin wins over .hex";
    EXPECT_EQ(doc.settings->bufferSize, 3u);

    EXPECT_EQ(OpenIntoBuffer(doc, { folder.File("MISSING.HEX") }, prompts), OpenResult::CannotOpen);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text, "OPEN missing.hex FILE FAIL!");
}

TEST_F(BufferCommandsTest, RefusedFilesLeaveBufferAndDocumentAsTheyWere)
{
    ASSERT_EQ(Open("a.bin", Pattern(200)), OpenResult::Loaded);
    const std::string buffer = Buffer();
    const SettingValues before = *doc.settings;

    // contents is plain C text, so a row cannot hold a zero byte. The ELF row is split into two
    // literals because the E after \x7F would be read as a further hex digit of the escape.
    struct Case {
        const char* intent;
        const char* name;
        const char* contents;
        OpenResult result;
        const char* message;
    } cases[] = {
        { .intent = "unknown record type",
            .name = "bad.hex",
            .contents = ":00000007F9\n",
            .result = OpenResult::Refused,
            .message = "Unkonw Intel HEX type!" },
        { .intent = "record above the chip: the range and the hint beside the message",
            .name = "far.hex",
            .contents = ":0130000001CE\n",
            .result = OpenResult::Refused,
            .message = "Load File Size is Exceed! (far.hex: its data lie at 0x00003000-0x00003000, beyond the chip's "
                       "0x00002000 bytes; give the base address, the file address of chip address 0, such as "
                       "0x00003000)" },
        { .intent = "HEX without a data record",
            .name = "words.hex",
            .contents = "no records here\n:00000001FF\n",
            .result = OpenResult::Refused,
            .message = "Cannot load words.hex: the file holds no data." },
        { .intent = "empty binary file",
            .name = "empty.bin",
            .contents = "",
            .result = OpenResult::Refused,
            .message = "Cannot load empty.bin: the file holds no data." },
        { .intent = "a PNG named .hex",
            .name = "photo.hex",
            .contents = "\x89PNG\r\n\x1a\n",
            .result = OpenResult::Refused,
            .message = "Cannot load photo.hex: the file is a PNG image, not Intel HEX." },
        { .intent = "an ELF named .hex",
            .name = "app.hex",
            .contents = "\x7F"
                        "ELF\x01\x01\x01",
            .result = OpenResult::Refused,
            .message = "Cannot load app.hex: the file is an ELF file, not Intel HEX." },
        { .intent = "S-records named .elf",
            .name = "app.elf",
            .contents = "S1050000AABB95\n",
            .result = OpenResult::Refused,
            .message = "Cannot load app.elf: the file is Motorola S-records, not ELF." },
        { .intent = "an S-record with a wrong checksum, by its line",
            .name = "app.s19",
            .contents = "S00600004844521B\nS1050000AABB96\n",
            .result = OpenResult::Refused,
            .message = "Cannot load app.s19: line 2: the checksum is 96, the record's bytes give 95." },
        { .intent = "neither .bin nor .hex",
            .name = "notes.txt",
            .contents = "hello",
            .result = OpenResult::UnknownKind,
            .message = nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        prompts.shown.clear();
        // AllZero makes a fill applied before the refusal visible: the buffer holds 0xFF past its
        // first 200 bytes.
        EXPECT_EQ(Open(c.name, c.contents, "0x0000", BufferFill::AllZero), c.result);
        ASSERT_EQ(prompts.shown.size(), 1u);
        if (c.message) {
            EXPECT_EQ(prompts.shown[0].text, c.message);
        }
        EXPECT_FALSE(folder.Exists(kTempImageName)) << "nothing converted is left";
        EXPECT_EQ(Buffer(), buffer);
        EXPECT_TRUE(*doc.settings == before);
    }
    // The message left is the last row's, because each round clears the list first. notes.txt
    // therefore has to stay at the end of the table.
    EXPECT_NE(prompts.shown[0].text.find(".bin"), std::string::npos);
    EXPECT_NE(prompts.shown[0].text.find(".hex"), std::string::npos);

    prompts.shown.clear();
    EXPECT_EQ(OpenIntoBuffer(doc, { folder.File("gone.bin"), "0x0000", BufferFill::AllZero }, prompts),
        OpenResult::CannotOpen);
    EXPECT_EQ(Buffer(), buffer) << "a missing file applies no fill";
}

TEST_F(BufferCommandsTest, BaseAddressMakesAFileLinkedAboveTheChipLoad)
{
    // Two bytes at 0x08000010 in each format: at chip address 0x10 with the base, refused without.
    struct Case {
        const char* name;
        const char* contents;
    } cases[] = {
        { "app.hex", ":020000040800F2\n:02001000AABB89\n:00000001FF\n" },
        { "app.s37", "S30708000010AABB7B\n" },
        { "app.bin", "\xAA\xBB" },
    };
    // The HEX file's first record sets the upper half of the address to 0x0800 and the next gives
    // 0x0010: 0x08000010 - 0x08000000 = 0x10. The S-record holds the full address itself. The
    // blanks around the base text are accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("in/" + std::string(c.name), c.contents);
        OpenRequest request { .path = folder.File("in/" + std::string(c.name)), .baseAddressText = " 0x08000000 " };
        ASSERT_EQ(OpenIntoBuffer(doc, request, prompts), OpenResult::Loaded);
        const std::string buffer = Buffer();
        // A binary file has no addresses: its first byte is chip address 0 whatever the base.
        const size_t at = std::string(c.name).ends_with(".bin") ? 0 : 0x10;
        EXPECT_EQ(buffer.substr(at, 2), "\xAA\xBB");
        EXPECT_EQ(buffer.find_first_not_of('\xFF'), at);
        // The panel, the record and the production row take these, whatever the format.
        EXPECT_EQ(doc.settings->filePath, request.path + "\n");
        // The size counts from chip address 0, gap included: 0x10 + 2 = 18 bytes for the HEX and
        // S-record files, 2 for the binary one.
        EXPECT_EQ(doc.settings->bufferSize, at + 2);
    }
    prompts.shown.clear();
    EXPECT_EQ(Open("app.s37", "S30708000010AABB7B\n"), OpenResult::Refused);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("0x08000010-0x08000011"), std::string::npos) << prompts.shown[0].text;

    prompts.shown.clear();
    // The data would lie 0x10 below chip address 0 with this base, so the file is refused and not
    // wrapped round to a high address.
    OpenRequest below { .path = folder.File("in/app.s37"), .baseAddressText = "0x08000020" };
    EXPECT_EQ(OpenIntoBuffer(doc, below, prompts), OpenResult::Refused);
    // Base text that is not wholly a number gives BadBase with a message of its own, hence two
    // prompts after both calls.
    OpenRequest typo { .path = folder.File("in/app.s37"), .baseAddressText = "0x0800_0000" };
    EXPECT_EQ(OpenIntoBuffer(doc, typo, prompts), OpenResult::BadBase);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text,
        "Cannot load app.s37: its data lie at 0x08000010-0x08000011, below the base address 0x08000020.");
}

TEST_F(BufferCommandsTest, NewEmptiesTheBufferButKeepsTheEndAddress)
{
    ASSERT_EQ(Open("a.bin", Pattern(100), "0x0200"), OpenResult::Loaded);
    // Resets the path, sum, size and start address; the end address stays at 0x200 + 100 - 1 =
    // 0x263.
    NewBuffer(doc);
    EXPECT_EQ(Buffer(), "");
    EXPECT_EQ(doc.settings->filePath, "None");
    EXPECT_EQ(doc.settings->bufferSum, 0u);
    EXPECT_EQ(doc.settings->bufferSize, 0u);
    EXPECT_EQ(doc.settings->bufferStartAddress, 0u);
    EXPECT_EQ(doc.settings->bufferEndAddress, 0x263u);
}

TEST_F(BufferCommandsTest, SaveWritesTheChipSizeWithFFPastTheImage)
{
    ASSERT_EQ(Open("a.bin", Pattern(100), "0x0000", BufferFill::DontCare), OpenResult::Loaded);
    ASSERT_TRUE(SaveBufferData(doc, folder.File("out.bin"), prompts));
    std::string expected = Pattern(100) + std::string(kChipSize - 100, '\xFF');
    EXPECT_EQ(folder.Read("out.bin"), expected);

    // A folder that does not exist makes the save return false; the message names the file without
    // its path.
    EXPECT_FALSE(SaveBufferData(doc, folder.File("no/such/dir/out.bin"), prompts));
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text, "CREATE out.bin FILE FAIL!");
}

TEST(BufferCommandsInUse, SecondCopyLoadsNothing)
{
    TempFolder folder;
    RecordingPrompts prompts;
    // Both documents share one folder. The first one built holds the buffer, so owner must come
    // first and stay alive through the test.
    SysDoc owner(folder.path(), prompts);
    SysDoc second(folder.path(), prompts);
    folder.Write("a.bin", "xyz");
    EXPECT_EQ(OpenIntoBuffer(second, { folder.File("a.bin") }, prompts), OpenResult::BufferUnavailable);
    EXPECT_EQ(second.settings->bufferSize, 0u);
    EXPECT_EQ(folder.Read(kBufferFileName), "");
}

// Keeps a copy of the settings each time it is told, as the device panel does.
class SettingsCopy final : public DocumentView {
public:
    explicit SettingsCopy(const SysDoc& doc)
        : doc_(doc)
    {
    }
    void OnDocumentUpdate() override
    {
        // Copied at the moment of the call, so a setting changed after the last notice would leave
        // this copy behind the document.
        shown = *doc_.settings;
        ++told;
    }

    SettingValues shown;
    int told = 0;

private:
    const SysDoc& doc_;
};

class CountingView final : public DocumentView {
public:
    void OnDocumentUpdate() override { ++told; }
    int told = 0;
};

TEST_F(BufferCommandsTest, ViewsSeeEveryChangeTheBufferCommandsMake)
{
    SettingsCopy panel(doc);
    CountingView image;
    doc.settings.AddView(panel);
    doc.buffer.AddView(image);
    // AddView calls the new view straight away, which is why both counts start at 1.
    ASSERT_EQ(panel.told, 1);
    ASSERT_EQ(image.told, 1);

    struct Step {
        const char* intent;
        std::function<void()> run;
        bool changesImage;
    };
    const Step steps[] = {
        { "a file opened", [&] { ASSERT_EQ(Open("a.bin", Pattern(100)), OpenResult::Loaded); }, true },
        { "another placed higher", [&] { ASSERT_EQ(Open("b.bin", Pattern(50, 3), "0x0400"), OpenResult::Loaded); },
            true },
        { "a refused file", [&] { ASSERT_EQ(Open("c.txt", "text"), OpenResult::UnknownKind); }, false },
        { "the buffer emptied", [&] { ASSERT_TRUE(NewBuffer(doc)); }, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.intent);
        int imageTold = image.told;
        step.run();
        EXPECT_TRUE(panel.shown == *doc.settings) << "the panel's copy is the settings as they are";
        EXPECT_EQ(image.told - imageTold, step.changesImage ? 1 : 0);
        EXPECT_EQ(panel.shown.bufferSum, doc.ComputeBufferSum()) << "the sum follows the image";
    }
    // Three of the four steps change something and tell the panel twice each; with the call from
    // AddView that makes 7. The refused file adds none.
    EXPECT_EQ(panel.told, 1 + 3 * 2) << "the image's new sum, then the file's settings, once each";
    // The views are locals and end before the fixture's doc does, so they have to be detached
    // here.
    doc.settings.RemoveView(panel);
    doc.buffer.RemoveView(image);
}

} // namespace
} // namespace kvw
