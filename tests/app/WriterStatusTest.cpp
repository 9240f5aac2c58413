/*
 * Checks the one-line description of the Writer and the rule that gives its next reach. The line
 * joins the port, the firmware if known and a single state: Connected with Busy reads "busy", and
 * Lent hides even NotConnected.
 */
#include "app/WriterStatus.h"

#include <gtest/gtest.h>

namespace kvw {
namespace {

TEST(WriterStatus, TheActivityComesBeforeTheReachAndTheVersionOnlyOnceKnown)
{
    struct Case {
        WriterStatus status;
        const char* text;
    };
    const Case cases[] = {
        { { 1, "", WriterReach::NotConnected, WriterActivity::Idle }, "COM1 | not connected" },
        { { 3, "", WriterReach::StartupFailed, WriterActivity::Idle },
            "COM3 | not connected: the start-up connection failed" },
        { { 1, "3.7", WriterReach::Connected, WriterActivity::Idle }, "COM1 | firmware 3.7 | connected" },
        { { 1, "3.7", WriterReach::Connected, WriterActivity::Busy }, "COM1 | firmware 3.7 | busy" },
        { { 12, "3.7", WriterReach::NotConnected, WriterActivity::Lent },
            "COM12 | firmware 3.7 | in use by the production window" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeWriter(c.status), c.text);
}

TEST(WriterStatus, AFailedStartUpStaysUntilTheWriterAnswers)
{
    using enum WriterReach;
    // nullopt leaves the reach as it was. false turns Connected into NotConnected but leaves
    // StartupFailed, so the cause stays on show; true gives Connected from either of the others.
    EXPECT_EQ(ReachAfter(StartupFailed, false), StartupFailed);
    EXPECT_EQ(ReachAfter(StartupFailed, std::nullopt), StartupFailed);
    EXPECT_EQ(ReachAfter(StartupFailed, true), Connected);
    EXPECT_EQ(ReachAfter(Connected, false), NotConnected);
    EXPECT_EQ(ReachAfter(Connected, std::nullopt), Connected);
    EXPECT_EQ(ReachAfter(NotConnected, true), Connected);
}

} // namespace
} // namespace kvw
