/*
 * Checks the text form of the program's own settings, then that a SysDoc stores it in a file apart
 * from the record. The first test runs FormatOwnSettings and ParseOwnSettings on text alone; the
 * second goes through a document's edit, close and reopening in one folder.
 */
#include "document/OwnSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "document/SysDoc.h"
#include "tests/document/RecordTestData.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

TEST(OwnSettings, ReadsWhatItWritesAndKeepsTheDefaultForAnythingElse)
{
    struct Case {
        const char* intent;
        std::string text;
        bool compareInAutoRun;
    } cases[] = {
        { .intent = "written on", .text = FormatOwnSettings({ .compareInAutoRun = true }), .compareInAutoRun = true },
        { .intent = "written off", .text = FormatOwnSettings({}), .compareInAutoRun = false },
        { .intent = "Windows line ends and other names",
            .text = "Other=1\r\nAuto Compare=1\r\n",
            .compareInAutoRun = true },
        { .intent = "a value that is neither 0 nor 1", .text = "Auto Compare=yes\n", .compareInAutoRun = false },
        { .intent = "empty", .text = "", .compareInAutoRun = false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        EXPECT_EQ(ParseOwnSettings(c.text).compareInAutoRun, c.compareInAutoRun);
    }
    // The exact text is pinned as well, because a writer and a reader that changed together would
    // still pass the cases above.
    EXPECT_EQ(FormatOwnSettings({ .compareInAutoRun = true }), "Auto Compare=1\n");
}

// The record keeps its own format, whatever our settings hold.
TEST(OwnSettings, LieBesideTheRecordAndLeaveItAsItWas)
{
    test::TempFolder folder;
    test::RecordingPrompts prompts;
    {
        SysDoc doc(folder.path(), prompts);
        doc.settings.Edit([](SettingValues& values) { values.ownSettings.compareInAutoRun = true; });
        EXPECT_TRUE(doc.OnCloseDocument());
    }
    EXPECT_EQ(folder.Read(kRecordFileName), kFirstRunRecord);
    EXPECT_EQ(folder.Read(OwnSettings::kFileName), "Auto Compare=1\n");
    // The first document is gone by now, so the value can only have come from the file that its
    // close wrote.
    SysDoc again(folder.path(), prompts);
    EXPECT_TRUE(again.settings->ownSettings.compareInAutoRun);
}

} // namespace
} // namespace kvw
