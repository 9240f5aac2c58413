/*
 * Checks how a reply to the version request becomes an outcome: accepted or refused, the message
 * to show and the firmware text. No port or Writer is involved, since the tests hand
 * DecideConnection the exchange result and the version byte directly. The path matters, because
 * start-up takes replies that Connect refuses. The worked replies are shared with the engine
 * tests, which send the same bytes over a line.
 */
#include "app/ConnectDecision.h"

#include <gtest/gtest.h>

#include "tests/app/WorkedReplies.h"

namespace kvw {
namespace {

using test::kNoRespond;

// The decision on a version that came in.
ConnectOutcome Decide(ConnectPath path, uint8_t version)
{
    return DecideConnection(path, ExchangeResult::Passed(), version);
}

// Derives the rest of the message from the text alone: anything but kNoRespond counts as accepted
// and must carry the system caption and the information icon, while a refusal carries the Writer
// caption and no icon.
void ExpectShown(const ConnectOutcome& outcome, const std::string& text, const std::string& context)
{
    const bool accepted = text != kNoRespond;
    EXPECT_EQ(outcome.accepted(), accepted) << context;
    EXPECT_EQ(outcome.message.text, text) << context;
    EXPECT_EQ(outcome.message.caption, accepted ? kCaptionSystem : kCaptionWriter) << context;
    EXPECT_EQ(outcome.message.icon, accepted ? MessageIcon::Information : MessageIcon::None) << context;
}

TEST(DecideConnection, ShowsEveryWorkedReplyAsListedOnBothPaths)
{
    for (const auto& worked : test::kWorkedReplies) {
        const std::string context = "reply " + std::to_string(worked.reply);
        ExpectShown(Decide(ConnectPath::Startup, worked.reply), worked.startupText, context + " at start-up");
        ExpectShown(Decide(ConnectPath::Menu, worked.reply), worked.menuText, context + " by Connect");
    }
}

TEST(DecideConnection, AcceptsOnlyItsOwnRangeOfReplies)
{
    struct Case {
        uint8_t reply;
        bool atStartup;
        bool byMenu;
        const char* intent;
    };
    // Both edges of each range are here: start-up takes 0xB1 to 0xFE except 0xCC, the menu 0xD1 to
    // 0xFE. 0xCB and 0xCD show that 0xCC is a single hole and not the end of a range.
    const Case cases[] = {
        { .reply = 0x00, .atStartup = false, .byMenu = false, .intent = "zero is never a version" },
        { .reply = 0xB0, .atStartup = false, .byMenu = false, .intent = "just below start-up's range" },
        { .reply = 0xB1, .atStartup = true, .byMenu = false, .intent = "lowest version start-up takes" },
        { .reply = 0xCB, .atStartup = true, .byMenu = false, .intent = "beside the refused 0xCC" },
        { .reply = 0xCC, .atStartup = false, .byMenu = false, .intent = "refused by both" },
        { .reply = 0xCD, .atStartup = true, .byMenu = false, .intent = "beside the refused 0xCC" },
        { .reply = 0xD0, .atStartup = true, .byMenu = false, .intent = "just below the menu's range" },
        { .reply = 0xD1, .atStartup = true, .byMenu = true, .intent = "lowest version the menu takes" },
        { .reply = 0xFE, .atStartup = true, .byMenu = true, .intent = "highest version" },
        { .reply = 0xFF, .atStartup = false, .byMenu = false, .intent = "no answer" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decide(ConnectPath::Startup, c.reply).accepted(), c.atStartup) << c.intent;
        EXPECT_EQ(Decide(ConnectPath::Menu, c.reply).accepted(), c.byMenu) << c.intent;
    }
}

TEST(DecideConnection, NamesTheFirmwareForTheAboutBox)
{
    // The version shown is the reply less 0xB0, its two hex digits parted by a point: 0xE7 - 0xB0
    // = 0x37 gives 3.7, and 0xFE gives 0x4E, shown as 4.e with a lower-case letter.
    EXPECT_EQ(Decide(ConnectPath::Menu, 0xE7).firmwareVersionText, "KVW7310  Firmware Version : 3.7");
    EXPECT_EQ(Decide(ConnectPath::Startup, 0xFE).firmwareVersionText, "KVW7310  Firmware Version : 4.e");
    EXPECT_EQ(Decide(ConnectPath::Startup, 0xCB).message.text, "     Inconsistent Version\nKVW7310 Firmware V1.b");
    EXPECT_EQ(Decide(ConnectPath::Menu, 0xC5).firmwareVersionText, "Writer Firmware Version unknow");
    EXPECT_EQ(Decide(ConnectPath::Startup, 0xFF).firmwareVersionText, "Writer Firmware Version unknow");
}

// A refused version and a handshake that failed both say why in the outcome.
TEST(DecideConnection, TheOutcomeSaysWhyTheWriterWasRefused)
{
    ConnectOutcome refused = Decide(ConnectPath::Menu, 0xC5);
    EXPECT_EQ(refused.outcome.verdict, Verdict::Fail);
    EXPECT_EQ(Reason(refused.outcome), "the Writer answered 0xC5 to the version request");

    ExchangeResult gone = ExchangeResult::Failed(Step::Handshake, Failure::LineGone);
    // 0xE7 would be accepted on both paths, so the refusal here can come only from the failed
    // exchange.
    ConnectOutcome unanswered = DecideConnection(ConnectPath::Startup, gone, 0xE7);
    EXPECT_FALSE(unanswered.accepted()) << "a failed handshake has no version to accept";
    EXPECT_EQ(unanswered.outcome.exchange.kind, Failure::LineGone);
    EXPECT_EQ(unanswered.message.text, kNoRespond);

    // A cancelled handshake gets a verdict of its own and does not count as a failure.
    ExchangeResult stopped = ExchangeResult::Failed(Step::Handshake, Failure::Cancelled);
    EXPECT_EQ(DecideConnection(ConnectPath::Startup, stopped, 0).outcome.verdict, Verdict::Cancel);
}

} // namespace
} // namespace kvw
