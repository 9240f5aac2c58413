// Faults on demand, the transcript, pacing, and the line's life across the program's
// reconnects.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>

#include "link/WriterCodes.h"
#include "tests/sim/SimFixture.h"

namespace kvw::test {
namespace {

using LineTest = SimFixture;

// One exchange of a fault case. The steps of a case run in order on the same simulator, so the
// later ones show whether a fault strikes once or lasts.
struct Step {
    Bytes send;
    Bytes expected; // empty: nothing comes back
};

struct FaultCase {
    const char* intent;
    sim::Faults faults;
    std::vector<Step> steps;
};

// Inverted bytes can be checked by hand: the version reply 0xE7 becomes 0x18, and the blank
// check's echo 0x01 becomes 0xFE. The verify row fetches the sum one byte at a time, highest
// first, with 0x5C asking for the next: 0x03, 0xFC and 0x01 in place of 0x00. dropByteAt and
// corruptByteAt count only the bytes the Writer sends and closeAfterBytes only those it receives,
// unlike the positions further down.
TEST_F(LineTest, EachFaultMakesItsDeviation)
{
    // The erased 1 KB chip sums to 0x03FC00.
    const FaultCase cases[] = {
        { "silent: nothing comes back", { .silent = true }, { { { kOpVersion }, {} }, { { kOpErase }, {} } } },
        { "wrong echo, and the exchange ends with it", { .wrongEchoFor = kOpBlankCheck },
            { { { kOpBlankCheck }, { 0xFE } }, { { kOpVersion }, { 0xE7 } } } },
        { "wrong status for lock", { .wrongStatus = kOpLock },
            { { { kOpLock }, { kOpLock } }, { kLockPacket, { 0x55 } } } },
        { "verify sum off by one", { .wrongSumFor = kOpVerify },
            { { { kOpVerify }, { kOpVerify } }, { kVerifyPacket, { 0x03 } }, { { 0x5C }, { 0xFC } },
                { { 0x5C }, { 0x01 } } } },
        { "second byte sent is dropped", { .dropByteAt = 1 },
            { { { kOpVersion }, { 0xE7 } }, { { kOpVersion }, {} }, { { kOpVersion }, { 0xE7 } } } },
        { "first byte sent is inverted", { .corruptByteAt = 0 },
            { { { kOpVersion }, { 0x18 } }, { { kOpVersion }, { 0xE7 } } } },
        { "hangs up on the second byte received", { .closeAfterBytes = 2 },
            { { { kOpVersion }, { 0xE7 } }, { { kOpVersion }, {} } } },
        // Positions count both ways: 0 is the first request, 1 its reply, 2 the next request.
        { "silent from position 2 on, for good", { .silentAfter = 2 },
            { { { kOpVersion }, { 0xE7 } }, { { kOpVersion }, {} }, { { kOpVersion }, {} } } },
        { "the reply at position 3 is lost", { .dropAt = 3 },
            { { { kOpVersion }, { 0xE7 } }, { { kOpVersion }, {} }, { { kOpVersion }, { 0xE7 } } } },
        { "the request at position 0 is lost", { .dropAt = 0 },
            { { { kOpVersion }, {} }, { { kOpVersion }, { 0xE7 } } } },
        { "the request at position 2 is inverted into no known code", { .corruptAt = 2 },
            { { { kOpVersion }, { 0xE7 } }, { { kOpVersion }, {} }, { { kOpVersion }, { 0xE7 } } } },
        { "the reply at position 1 is inverted", { .corruptAt = 1 },
            { { { kOpVersion }, { 0x18 } }, { { kOpVersion }, { 0xE7 } } } },
        { "cut at position 1", { .cutAfter = 1 }, { { { kOpVersion }, {} }, { { kOpVersion }, {} } } },
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.intent);
        // A new simulator for each case, since some faults leave the line dead or silent for good.
        StartSim();
        // A sound exchange goes first. Its request and reply would be positions 0 and 1 if
        // counting began at the start; as it begins at SetFaults, the first step's request is
        // position 0.
        ASSERT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xE7 }) << "faults set later count from then on";
        sim->SetFaults(c.faults);
        // Asks for one byte more than expected, so a surplus byte shows up as a difference. As
        // that byte should not come, a good step waits out kSilenceMs.
        for (const Step& step : c.steps)
            EXPECT_EQ(Exchange(step.send, step.expected.size() + 1, kSilenceMs), step.expected);
    }
}

TEST_F(LineTest, HangingUpEndsTheProgramsWaitAtOnce)
{
    StartSim({ .faults = { .closeAfterBytes = 3 } });
    Begin(kOpProgram, {});
    // The operation code was the first byte received; these are the second and third, and the
    // third makes the Writer hang up.
    pc->Send({ 0x30, 0x03 });
    EXPECT_TRUE(pc->HungUp(500));
}

TEST_F(LineTest, CutInsideABlockHangsUpThere)
{
    // The code, its echo and the 4-byte packet take positions 0 to 5; the block begins at 6.
    StartSim({ .faults = { .cutAfter = 100 } });
    // Known, numbered blocks let the test tell which bytes of the memory arrived.
    sim->SetMemory(Join({ Block(1), Block(2) }));
    Begin(kOpReadAll, kReadAllPacket);
    const Bytes block = Block(1);
    const Bytes received = pc->Receive(kBlockSize, 500);
    // The block's bytes hold positions 6 to 99, which is 94 of them. This is an upper bound only:
    // the test does not insist that all of them arrive before the line closes.
    EXPECT_LE(received.size(), 94u) << "nothing from position 100 on";
    // Whatever did arrive must be the unaltered beginning of the block.
    EXPECT_TRUE(std::equal(received.begin(), received.end(), block.begin()));
    EXPECT_TRUE(pc->HungUp(500));
}

TEST_F(LineTest, APauseHoldsBackTheBytesFromItsPositionOn)
{
    // The code, its echo and the 4-byte packet take positions 0 to 5; the block begins at 6.
    constexpr int kPauseMs = 1000;
    // Position 106 is the block's byte 100, the first one held back.
    StartSim({ .faults = { .pauses = { { .at = 6 + 100, .ms = kPauseMs } } } });
    sim->SetMemory(Join({ Block(1), Block(2) }));
    Begin(kOpReadAll, kReadAllPacket);
    const Bytes block = Block(1);
    // Half the pause is long enough for the first 100 bytes and too short for the next, so exactly
    // 100 must come. The call after it waits for the remaining 412 and shows that the pause delays
    // bytes without losing them.
    EXPECT_EQ(pc->Receive(kBlockSize, kPauseMs / 2), Bytes(block.begin(), block.begin() + 100));
    EXPECT_EQ(pc->Receive(kBlockSize - 100), Bytes(block.begin() + 100, block.end()));
}

TEST_F(LineTest, TranscriptShowsEveryBurstBothWays)
{
    const std::string path = folder.File("transcript.txt");
    StartSim({ .transcriptPath = path });
    EXPECT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xE7 });
    Begin(kOpBlankCheck, kBlankPacket);
    EXPECT_EQ(pc->Receive(1), Bytes { kStatusPassed });
    // Stopped before the file is read, so that no more entries are added while the test goes
    // through it.
    sim->Stop();

    // An entry is a time stamp with six decimals, the direction and at least one byte in uppercase
    // hexadecimal, each after a space.
    const std::regex line(R"((\d+\.\d{6}) (PC>|WR<)((?: [0-9A-F]{2})+))");
    std::istringstream text(folder.Read("transcript.txt"));
    std::string fromPc, fromWriter, entry;
    double last = 0;
    while (std::getline(text, entry)) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(entry, parts, line)) << entry;
        double stamp = std::stod(parts[1]);
        // Two bursts may share a stamp, but time must not run backwards.
        EXPECT_GE(stamp, last);
        last = stamp;
        (parts[2] == "PC>" ? fromPc : fromWriter) += parts[3];
    }
    // Bytes are joined for each direction because how they fall into bursts is left open. 33 is
    // the version request, 01 the blank check and 20 21 its packet; the Writer's side is the
    // version, the echo and the passed status.
    EXPECT_EQ(fromPc, " 33 01 20 21");
    EXPECT_EQ(fromWriter, " E7 01 AA");
}

TEST_F(LineTest, PacedOutputTakesTheTimeOfTheRealLine)
{
    StartSim({ .paced = true });
    sim->SetMemory(Join({ Block(1), Block(2) }));
    Begin(kOpReadAll, kReadAllPacket);
    // Started after the code and the packet are through, so only the block is timed: 5,120 bits
    // take about 44.4 ms. There is no upper limit, since a busy machine may well be slower.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(pc->Receive(kBlockSize), Block(1));
    // 512 bytes of 10 bits at 115,200 bit/s.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(512LL * 10'000'000 / 115'200));
}

TEST_F(LineTest, AbandonedExchangeLeavesTheWriterReadyForTheNext)
{
    StartSim({ .exchangeTimeoutMs = 100 });
    // Only the operation code is sent. Its echo shows that the Writer has begun the exchange and
    // now waits for a packet that never comes.
    EXPECT_EQ(Exchange({ kOpBlankCheck }, 1), Bytes { kOpBlankCheck });
    // The version request must wait for this; sent sooner, it would arrive while the Writer still
    // expects packet bytes.
    ASSERT_TRUE(sim->WaitIdle(10000)) << "the Writer never gave the exchange up";
    EXPECT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xE7 }) << "not taken for the blank check's packet";
}

TEST_F(LineTest, SurvivesTheProgramClosingThePortMidExchange)
{
    StartSim({ .exchangeTimeoutMs = 60000 }); // the close, not the exchange's time-out, ends it
    EXPECT_EQ(Exchange({ kOpBlankCheck }, 1), Bytes { kOpBlankCheck });
    pc->Close();
    // Ten seconds is far below the 60-second exchange time-out, so becoming idle here can only be
    // due to the close.
    ASSERT_TRUE(sim->WaitIdle(10000)) << "the Writer did not drop the exchange the closed port left";
    // The simulator is not restarted: the same line must serve the program again once it reopens
    // the port.
    pc->Reopen();
    ASSERT_TRUE(pc->isOpen());
    EXPECT_EQ(Exchange({ kOpVersion }, 1), Bytes { 0xE7 });
}

TEST_F(LineTest, LinkAsReplacesAnExistingLink)
{
    StartSim();
    const std::string link = folder.File("ports/COM1");
    // An ordinary file takes the link's path, so LinkAs succeeds only if it replaces what is
    // there.
    folder.Write("ports/COM1", "an old file in the way");
    ASSERT_TRUE(sim->LinkAs(link));
    // A second port opened through the link; the version reply proves that the path leads to this
    // simulator.
    PcPort linked(link);
    ASSERT_TRUE(linked.isOpen());
    linked.Send({ kOpVersion });
    EXPECT_EQ(linked.Receive(1), Bytes { 0xE7 });
}

} // namespace
} // namespace kvw::test
