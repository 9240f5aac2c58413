/*
 * Runs a gang of stations whose ports lead to nothing, so the tests turn on when runs start, how
 * they are stopped and how they are counted. Where the moment matters, a test holds the runs at a
 * gate, acts on the runner while they stand there, then opens the gate and waits for them to end
 * before reading results. The runner is a local of its test, so it is destroyed before the
 * fixture's folder, clock, events and gate.
 */
#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "gang/GangRunner.h"
#include "gang/StationEvents.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RunGate.h"
#include "tests/support/TempFolder.h"

namespace kvw {
namespace {

class Quiet final : public StationEvents {
public:
    void OnLogLine(size_t, const TextSegment&) override { }
    void OnMessage(size_t, const std::string&) override { }
    void OnFinished(size_t, const StationResult&) override { }
};

// No Writer answers on these ports, so a run ends at its connection, stopped or not.
std::vector<StationPort> Ports(size_t count)
{
    std::vector<StationPort> ports;
    for (size_t i = 0; i < count; ++i)
        ports.push_back({ .devicePath = "/nonexistent/kvw-writer" + std::to_string(i) });
    return ports;
}

class StationTest : public ::testing::Test {
protected:
    GangPlan Plan(const char* command, CommandRunnerFactory runner = {})
    {
        return GangPlan { .folders = folder.Folders(),
            .image = std::make_shared<const ImageBytes>(std::vector<uint8_t>(256, 0x5A)),
            .commands = { FindCommand(command) },
            .commandRunner = std::move(runner) };
    }

    test::TempFolder folder;
    test::FakeClock clock;
    Quiet events;
    test::RunGate gate;
};

TEST_F(StationTest, RunsKeepThePlanTheyStartedWithAndANewPlanWaitsUntilEveryStationIsIdle)
{
    int runsOfFirst = 0;
    int runsOfSecond = 0;
    GangRunner runner(Plan("erase", gate.Holding(runsOfFirst)), Ports(4), clock, events);
    runner.StartAll();
    // With four runs held, each station is known to be busy, so the refusals below cannot come
    // from a run that had already ended.
    gate.WaitForHeld(4);

    EXPECT_FALSE(runner.SetPlan(Plan("blank", gate.Holding(runsOfSecond))));
    runner.StartAll(); // Start all again while they run: nothing changes under them
    EXPECT_FALSE(runner.StartOne(2));
    EXPECT_STREQ(runner.plan().commands[0]->name, "erase");
    gate.Open();
    runner.WaitAll();
    EXPECT_FALSE(runner.AnyRunning());
    EXPECT_EQ(runsOfFirst, 4);
    EXPECT_EQ(runsOfSecond, 0);

    // The gate is still open, so this run is not held. Station 1 then has one failure under each
    // plan, station 0 just the first.
    ASSERT_TRUE(runner.SetPlan(Plan("blank", gate.Holding(runsOfSecond))));
    EXPECT_TRUE(runner.StartOne(1));
    runner.WaitAll();
    EXPECT_EQ(runsOfSecond, 1);
    EXPECT_EQ(runner.station(1).failCount(), 2);
    EXPECT_EQ(runner.station(0).failCount(), 1);
}

TEST_F(StationTest, AStopFromAnotherThreadEndsTheRunningRunAndTheNextRunStartsAfresh)
{
    int runs = 0;
    GangRunner runner(Plan("erase", gate.Holding(runs)), Ports(2), clock, events);
    runner.StartAll();
    gate.WaitForHeld(2);
    // The stop is joined before the gate opens, so both held runs meet it at their connection. In
    // the other order a run could reach the missing device first and report that instead.
    std::thread([&] { runner.StopAll(); }).join();
    gate.Open();
    runner.WaitAll();
    for (size_t i = 0; i < runner.size(); ++i)
        EXPECT_EQ(runner.station(i).LastResult()->reason, "connect: stopped");

    runner.StartAll();
    runner.WaitAll();
    for (size_t i = 0; i < runner.size(); ++i) {
        std::string reason = runner.station(i).LastResult()->reason;
        EXPECT_NE(reason, "connect: stopped");
        EXPECT_FALSE(reason.empty());
    }
}

TEST_F(StationTest, TheGangsStopReachesEveryRunAlsoOneThatStartsAfterIt)
{
    std::stop_source gangStop;
    GangRunner runner(Plan("erase"), Ports(3), clock, events, gangStop.get_token());
    gangStop.request_stop();
    EXPECT_FALSE(runner.RunAll());
    for (size_t i = 0; i < runner.size(); ++i)
        EXPECT_EQ(runner.station(i).LastResult()->reason, "connect: stopped");
}

// Rounds of starts on this thread while another stops them: every round ends, and under
// ThreadSanitizer no start races with a stop.
TEST_F(StationTest, StartsAndStopsFromTwoThreadsAtOnce)
{
    GangRunner runner(Plan("erase"), Ports(4), clock, events);
    std::atomic<bool> done = false;
    std::thread stopper([&] {
        while (!done)
            runner.StopAll();
    });
    // A failed EXPECT still lets the loop reach the join; an ASSERT would return with the thread
    // joinable, and its destructor would end the process.
    for (int round = 0; round < 50; ++round)
        EXPECT_FALSE(runner.RunAll());
    done = true;
    stopper.join();
    // Stopped or not, a run adds one failure, so 50 rounds give 50 whatever the timing was.
    for (size_t i = 0; i < runner.size(); ++i)
        EXPECT_EQ(runner.station(i).failCount(), 50);
}

} // namespace
} // namespace kvw
