/*
 * Runs whole SysDoc lifetimes against a temporary folder: start-up reads the record and opens the
 * buffer image, edits go through settings, buffer and log, and OnCloseDocument writes the record
 * and releases the image. Prompts are recorded instead of shown, so the tests can check what the
 * user would have been told. Several tests build one document after another in the same folder to
 * stand for successive runs, or two at once to stand for two copies of the program. The last two
 * tests follow how the log and the settings notify their views.
 */
#include "document/SysDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/document/RecordTestData.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

namespace fs = std::filesystem;
using Status = BufferFile::OpenStatus;

// Start-up shows this when the folder holds no record, so it comes first in the tests that start
// from an empty folder and look at the prompts.
const std::string kMissingRecord = "Open Initialize System File Fail!";

// The test framework builds a new fixture for each test, so every test starts with an empty folder
// and no recorded prompts. Documents are locals of the test body and are therefore destroyed
// before the folder they work in.
class SysDocTest : public ::testing::Test {
protected:
    // Takes the recorder as an argument because a test with two documents gives the second one its
    // own.
    void ExpectAllCaptionsWriter(const test::RecordingPrompts& recorded) const
    {
        for (const auto& message : recorded.shown)
            EXPECT_EQ(message.caption, kCaptionWriter) << message.text;
    }

    std::string Record() const { return folder.Read(kRecordFileName); }

    test::TempFolder folder;
    test::RecordingPrompts prompts;
};

TEST_F(SysDocTest, FirstRunStartsFromDefaultsAndLeavesTheFirstRunRecord)
{
    SysDoc doc(folder.path(), prompts);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string> { kMissingRecord });
    ExpectAllCaptionsWriter(prompts);
    EXPECT_EQ(doc.folders.settings, folder.path());
    EXPECT_EQ(doc.settings->comPort, 1);
    EXPECT_EQ(doc.settings->deviceName, "None");
    EXPECT_EQ(doc.settings->deviceSize, 65536u);
    EXPECT_EQ(doc.bufferStatus(), Status::Open);
    EXPECT_TRUE(folder.Exists(kBufferFileName));
    // Opening created the image file, but empty; the sum is therefore 0 although the device size
    // is 65536.
    EXPECT_EQ(doc.buffer.File().Length(), 0u);
    EXPECT_EQ(doc.settings->bufferSum, 0u);

    EXPECT_TRUE(doc.OnCloseDocument());
    EXPECT_EQ(Record(), kFirstRunRecord);
    // The new record is first written under this name and then renamed over the old one; a
    // finished close leaves nothing of it behind.
    EXPECT_FALSE(folder.Exists("Sys_Record.INI.tmp"));
    EXPECT_FALSE(doc.buffer.File().IsOpen());
}

TEST_F(SysDocTest, RecordWrittenAtCloseReadsBackInTheNextRun)
{
    // The texts hold line feeds, '/' and ';', one is empty, and three numbers lie at or above
    // 2^31, so the round trip depends on escaping and on signed wrapping as well as on the plain
    // format.
    RecordItems written { .comPort = 4,
        .filePath = "/home/tech/fw/app.hex\n",
        .deviceName = "",
        .deviceInformation = "8K Flash; I/O port",
        .deviceFuseSize = 3,
        .deviceSize = 8192,
        .autoFunction = 31,
        .autoContent = "Erase\nBlank Check\n",
        .bufferSize = 4096,
        .bufferSum = 0x89ABCDEFu,
        .bufferStartAddress = 0x80000000u,
        .bufferEndAddress = 0xFFFFFFFFu,
        .fileNumber = 2 };
    {
        SysDoc first(folder.path(), prompts);
        // SettingValues has RecordItems as its base; assigning through the cast replaces the
        // record's items at once and leaves the other settings alone.
        first.settings.Edit([&](SettingValues& values) { static_cast<RecordItems&>(values) = written; });
        ASSERT_TRUE(first.OnCloseDocument());
    }
    EXPECT_NE(Record().find("\n-1985229329;//Buffer Sum\n"), std::string::npos) << Record();

    test::RecordingPrompts nextRun;
    SysDoc second(folder.path(), nextRun);
    // No prompt means that the record was found and its format accepted.
    EXPECT_TRUE(nextRun.shown.empty());
    RecordItems expected = written;
    expected.bufferSum = 0; // always recomputed, here from an empty buffer image
    EXPECT_EQ(static_cast<const RecordItems&>(*second.settings), expected);
}

TEST_F(SysDocTest, RecordLongerThan1000BytesIsReadWhole)
{
    const std::string longInformation(1500, 'x');
    {
        SysDoc first(folder.path(), prompts);
        first.settings.Edit([&](SettingValues& values) {
            values.deviceInformation = longInformation;
            // File Number is the last item, behind the long text, so reading it back as 7 shows
            // that the record was not cut off on the way.
            values.fileNumber = 7;
        });
        ASSERT_TRUE(first.OnCloseDocument());
    }
    ASSERT_GT(Record().size(), 1000u);

    test::RecordingPrompts nextRun;
    SysDoc second(folder.path(), nextRun);
    EXPECT_TRUE(nextRun.shown.empty());
    EXPECT_EQ(second.settings->deviceInformation, longInformation);
    EXPECT_EQ(second.settings->fileNumber, 7);
}

TEST_F(SysDocTest, MalformedRecordIsReportedAndReadAsFarAsItGoes)
{
    // An empty record is not a missing one: it is parsed, which gives 0 and empty texts instead of
    // the first-run defaults 1, 65536 and "None".
    folder.Write(kRecordFileName, "");
    SysDoc doc(folder.path(), prompts);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string> { "The Format is FAIL!" });
    ExpectAllCaptionsWriter(prompts);
    EXPECT_EQ(doc.settings->comPort, 0);
    EXPECT_EQ(doc.settings->deviceSize, 0u);
    EXPECT_EQ(doc.settings->deviceName, "");
    EXPECT_EQ(doc.settings->autoContent, "");
}

TEST_F(SysDocTest, BufferSumIsRecomputedNotTakenFromTheRecord)
{
    std::string record(kFirstRunRecord);
    // Puts a wrong sum of 999 into an otherwise valid record, so a value taken from the file could
    // not pass for the computed one.
    record.replace(record.find("0;//Buffer Sum"), 1, "999");
    folder.Write(kRecordFileName, record);
    folder.Write(kBufferFileName, "\x01\x02\xFA");
    SysDoc doc(folder.path(), prompts);
    EXPECT_TRUE(prompts.shown.empty());
    // 0x01 + 0x02 + 0xFA is 1 + 2 + 250 = 253; the rest of the 65536 bytes lies past the end of
    // the image and counts as 0.
    EXPECT_EQ(doc.settings->bufferSum, 253u);
}

TEST_F(SysDocTest, ComputeBufferSumCountsDeviceSizeBytesWithZeroPastTheEnd)
{
    struct Case {
        const char* intent;
        size_t fileLength;
        uint32_t deviceSize;
    };
    // The sizes sit around multiples of 65536, the chunk length the cases go by. 65537 must take
    // exactly one byte from the second chunk, and an image of 150001 bytes ends between 131072 and
    // 196608, inside the third.
    const Case cases[] = {
        { .intent = "empty image", .fileLength = 0, .deviceSize = 65536 },
        { .intent = "no device size", .fileLength = 100, .deviceSize = 0 },
        { .intent = "image shorter than the chip", .fileLength = 1000, .deviceSize = 65536 },
        { .intent = "image longer than the chip", .fileLength = 5000, .deviceSize = 4096 },
        { .intent = "exactly two chunks", .fileLength = 131072, .deviceSize = 131072 },
        { .intent = "one byte into the second chunk", .fileLength = 200000, .deviceSize = 65537 },
        { .intent = "image ends inside the third chunk", .fileLength = 150001, .deviceSize = 262144 },
        { .intent = "largest device size, short image", .fileLength = 70000, .deviceSize = 0xFFFFFFFFu },
    };
    for (const auto& c : cases) {
        std::string image(c.fileLength, '\0');
        uint32_t expected = 0;
        for (size_t i = 0; i < image.size(); ++i) {
            // The values run from 255 down to 5 and are never 0, so each byte left out lowers the
            // sum. The period of 251 does not divide a chunk, so successive chunks differ in
            // content.
            image[i] = static_cast<char>(0xFF - i % 251);
            if (i < c.deviceSize)
                expected += static_cast<uint8_t>(image[i]);
        }
        // The document of the previous round was destroyed at the end of its loop body, so the
        // image is free to be replaced here.
        folder.Write(kBufferFileName, image);
        SysDoc doc(folder.path(), prompts);
        // No record exists, so the document started with a device size of 65536. The edit changes
        // only the setting, and the sum for the new size comes from the call below.
        doc.settings.Edit([&](SettingValues& values) { values.deviceSize = c.deviceSize; });
        EXPECT_EQ(doc.ComputeBufferSum(), expected) << c.intent;
    }
}

TEST_F(SysDocTest, OnlyTheFirstCloseWritesTheRecord)
{
    {
        // This document goes out of scope without OnCloseDocument, so its COM port of 9 must be
        // lost.
        SysDoc dropped(folder.path(), prompts);
        dropped.settings.Edit([&](SettingValues& values) { values.comPort = 9; });
    }
    EXPECT_FALSE(folder.Exists(kRecordFileName)) << "the destructor wrote the record";

    SysDoc doc(folder.path(), prompts);
    EXPECT_TRUE(doc.OnCloseDocument());
    // This edit comes after the first close. The second close still reports success, but the
    // record keeps COM port 1.
    doc.settings.Edit([&](SettingValues& values) { values.comPort = 9; });
    EXPECT_TRUE(doc.OnCloseDocument());
    EXPECT_EQ(Record(), kFirstRunRecord);
}

TEST_F(SysDocTest, FailedRecordWriteKeepsThePreviousRecord)
{
    {
        SysDoc first(folder.path(), prompts);
        ASSERT_TRUE(first.OnCloseDocument());
    }
    // A folder under the temporary name blocks the writing of the new text, so the close fails
    // before the old record is replaced.
    fs::create_directory(folder.File("Sys_Record.INI.tmp"));

    SysDoc doc(folder.path(), prompts);
    doc.settings.Edit([&](SettingValues& values) { values.comPort = 5; });
    EXPECT_FALSE(doc.OnCloseDocument());
    EXPECT_EQ(Record(), kFirstRunRecord);
    EXPECT_FALSE(doc.buffer.File().IsOpen()) << "the buffer image is released all the same";
}

TEST_F(SysDocTest, FailedRenameLeavesNoTemporaryFile)
{
    // Here the temporary file can be written, but a file cannot be renamed over a folder. The
    // close must fail and clean up the temporary file itself.
    fs::create_directory(folder.File(kRecordFileName));
    SysDoc doc(folder.path(), prompts);
    EXPECT_FALSE(doc.OnCloseDocument());
    EXPECT_TRUE(fs::is_directory(folder.File(kRecordFileName)));
    EXPECT_FALSE(folder.Exists("Sys_Record.INI.tmp"));
}

TEST_F(SysDocTest, StrayTemporaryRecordIsRemovedByTheCopyThatHoldsTheBuffer)
{
    // Text that breaks off inside a line, as an interrupted write would leave it. The start-up
    // that gets hold of the buffer image may remove it.
    folder.Write("Sys_Record.INI.tmp", "14;//Total Items\n1;//COM");
    SysDoc holder(folder.path(), prompts);
    EXPECT_FALSE(folder.Exists("Sys_Record.INI.tmp"));

    // With the holder still open, a temporary file may be a record in the middle of being written.
    // The second document does not get the buffer image, and so must leave the file where it is.
    folder.Write("Sys_Record.INI.tmp", "being written by the holder");
    SysDoc second(folder.path(), prompts);
    EXPECT_TRUE(folder.Exists("Sys_Record.INI.tmp")) << "the second copy does not write the record";
}

TEST_F(SysDocTest, SecondCopyLeavesTheHeldBufferAndTheRecordAlone)
{
    const std::string image = "\x10\x20\x30";
    folder.Write(kBufferFileName, image);
    SysDoc holder(folder.path(), prompts);
    ASSERT_EQ(holder.bufferStatus(), Status::Open);

    test::RecordingPrompts secondPrompts;
    SysDoc second(folder.path(), secondPrompts);
    EXPECT_EQ(second.bufferStatus(), Status::InUse);
    // The first prompt is about the missing record, the second about the buffer.
    ASSERT_EQ(secondPrompts.shown.size(), 2u);
    // Finding the text at position 0 with rfind tests how the message begins and leaves the rest
    // of it open.
    EXPECT_EQ(secondPrompts.shown[1].text.rfind(
                  "The buffer file BufferData.bin is in use by another copy of the program.", 0),
        0u)
        << secondPrompts.shown[1].text;
    ExpectAllCaptionsWriter(secondPrompts);
    EXPECT_EQ(second.settings->bufferSum, 0u);
    const std::vector<uint8_t> overwrite { 0xEE };
    // The second document has no open image, so Change passes on the refusal of WriteAt and
    // SetLength, and the holder's bytes stay as they are.
    EXPECT_FALSE(second.buffer.Change([&](kvw::BufferFile& file) { return file.WriteAt(0, overwrite); }));
    EXPECT_FALSE(second.buffer.Change([&](kvw::BufferFile& file) { return file.SetLength(0); }));
    // 0x10 + 0x20 + 0x30.
    EXPECT_EQ(holder.settings->bufferSum, 0x60u);

    holder.settings.Edit([&](SettingValues& values) { values.comPort = 5; });
    ASSERT_TRUE(holder.OnCloseDocument());
    // By now the holder has closed and released the image. The second document still must not
    // write the record: its close returns true, yet the COM port on disk stays 5, not 7.
    second.settings.Edit([&](SettingValues& values) { values.comPort = 7; });
    EXPECT_TRUE(second.OnCloseDocument());
    EXPECT_NE(Record().find("\n5;//COM PORT\n"), std::string::npos) << Record();
    EXPECT_EQ(folder.Read(kBufferFileName), image);
}

TEST_F(SysDocTest, BufferThatCannotBeOpenedIsReportedAndStartUpGoesOn)
{
    fs::create_directory(folder.File(kBufferFileName));
    SysDoc doc(folder.path(), prompts);
    EXPECT_EQ(doc.bufferStatus(), Status::Failed);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_NE(prompts.shown[1].text.find("BufferData.bin cannot be opened"), std::string::npos)
        << prompts.shown[1].text;
    ExpectAllCaptionsWriter(prompts);
    EXPECT_EQ(doc.settings->bufferSum, 0u);
    // Unlike an image in use by another copy, one that fails to open does not keep this document
    // from writing the record.
    EXPECT_TRUE(doc.OnCloseDocument()) << "the record is still written";
    EXPECT_EQ(Record(), kFirstRunRecord);
}

// Notes what a view saw of the document each time it was told.
class RecordingView final : public DocumentView {
public:
    // The document and the call list are held by reference and must outlive the view. Views that
    // share one list show the order in which they were told.
    RecordingView(const SysDoc& doc, std::string name, std::vector<std::string>& calls)
        : doc_(doc)
        , name_(std::move(name))
        , calls_(calls)
    {
    }

    // Reads the document during the call, so an entry proves that the change was in place before
    // the view was told. An entry reads "log: PROGRAM... None (modified)": name, last log line or
    // "-", device name, and the mark if modified.
    void OnDocumentUpdate() override
    {
        const auto& lines = doc_.log.Lines();
        calls_.push_back(name_ + ": " + (lines.empty() ? "-" : lines.back().text) + " " + doc_.settings->deviceName
            + (doc_.IsModified() ? " (modified)" : ""));
    }

private:
    const SysDoc& doc_;
    std::string name_;
    std::vector<std::string>& calls_;
};

TEST_F(SysDocTest, LogTellsEveryViewOfEachAdditionInOrderAndMarksModified)
{
    SysDoc doc(folder.path(), prompts);
    std::vector<std::string> calls;
    RecordingView printer(doc, "printer", calls);
    RecordingView logView(doc, "log", calls);
    doc.log.AddView(printer);
    doc.log.AddView(logView);
    EXPECT_EQ(calls, (std::vector<std::string> { "printer: - None", "log: - None" })) << "told as they subscribe";
    EXPECT_FALSE(doc.IsModified());

    doc.log.Add("PROGRAM...");
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2], "printer: PROGRAM... None (modified)");
    EXPECT_EQ(calls[3], "log: PROGRAM... None (modified)");

    // Two lines in one Add make one call for each of the two views, from 4 to 6, and the view
    // already sees the last line of the pair.
    doc.log.Add({ TextSegment("Compare =>FAIL", "3 bytes differ"), TextSegment("3 bytes differ:") });
    EXPECT_EQ(calls.size(), 6u) << "lines added together are told once";
    EXPECT_EQ(calls[5], "log: 3 bytes differ: None (modified)");
    doc.log.Add(std::vector<TextSegment> {});
    EXPECT_EQ(calls.size(), 6u) << "nothing added, nothing told";

    doc.log.RemoveView(printer);
    // Only the log view is left, so the count rises by one.
    doc.log.Add("Program =>PASS");
    EXPECT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls.back(), "log: Program =>PASS None (modified)");
    EXPECT_EQ(test::LogLines(doc),
        (std::vector<std::string> { "PROGRAM...", "Compare =>FAIL", "3 bytes differ:", "Program =>PASS" }));
    EXPECT_EQ(doc.log.Lines().begin()->reason, "");
    EXPECT_EQ(std::next(doc.log.Lines().begin())->reason, "3 bytes differ");
}

TEST_F(SysDocTest, SettingsTellTheirViewsOncePerEditAndOnlyWhenAValueChanges)
{
    SysDoc doc(folder.path(), prompts);
    std::vector<std::string> calls;
    RecordingView panel(doc, "panel", calls);
    doc.settings.AddView(panel);
    ASSERT_EQ(calls.size(), 1u);

    // Two values change in one edit, yet the panel gets a single call, and that call sees the new
    // name.
    doc.settings.Edit([](SettingValues& values) {
        values.deviceName = "KV16A08";
        values.deviceSize = 16384;
    });
    EXPECT_EQ(calls, (std::vector<std::string> { "panel: - None", "panel: - KV16A08" }));

    // The first edit assigns the value already there and the second does nothing; what counts is
    // whether the values differ afterwards, not whether an edit ran.
    doc.settings.Edit([](SettingValues& values) { values.deviceName = "KV16A08"; });
    doc.settings.Edit([](SettingValues&) {});
    EXPECT_EQ(calls.size(), 2u) << "an unchanged value tells nobody";

    // Each kind of value: the record's items, our own settings and the counters.
    doc.settings.Edit([](SettingValues& values) { ++values.failCount; });
    doc.settings.Edit([](SettingValues& values) { values.ownSettings.compareInAutoRun = true; });
    doc.settings.Edit([](SettingValues& values) { values.bufferEndAddress = 0x3FFF; });
    // Two calls so far and one for each of the three edits above.
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(doc.settings->failCount, 1);
    EXPECT_FALSE(doc.IsModified()) << "settings alone leave the document as it was";

    doc.log.Add("ERASE...");
    EXPECT_EQ(calls.size(), 5u) << "a view of the settings is not told of the log";
    doc.settings.RemoveView(panel);
    doc.settings.Edit([](SettingValues& values) { values.deviceName = "None"; });
    EXPECT_EQ(calls.size(), 5u);
}

} // namespace
} // namespace kvw
