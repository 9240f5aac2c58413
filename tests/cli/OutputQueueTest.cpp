#include "cli/OutputQueue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GatedBuffer.h"

namespace kvw {
namespace {

// Four Writers' threads each write their lines while the output takes nothing: none of them waits
// for it, and once it takes text again every line is there, whole, in each Writer's order.
TEST(OutputQueueTest, ABlockedOutputHoldsUpNoWriterAndLosesNoLine)
{
    test::GatedBuffer gate;
    std::ostream out(&gate);
    std::ostringstream err;
    int closedCalls = 0;
    constexpr int kWriters = 4;
    constexpr int kLines = 200;
    {
        cli::OutputQueue queue(out, err, [&closedCalls] { ++closedCalls; });
        std::mutex display; // the display's lock: one writer of the streams at a time
        std::vector<std::jthread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                for (int i = 0; i < kLines; ++i) {
                    std::lock_guard lock(display);
                    queue.out() << "COM" << w << ": line " << i << "\n";
                    if (i % 50 == 0)
                        queue.err() << "COM" << w << ": reason: " << i << "\n";
                }
            });
        }
        for (std::jthread& writer : writers)
            writer.join(); // every line queued while the output is still shut
        ASSERT_TRUE(gate.WaitForBlockedWrite());
        EXPECT_TRUE(queue.Behind());
        gate.Open();
        EXPECT_TRUE(queue.Drain());
        EXPECT_FALSE(queue.Behind());
    }
    std::map<int, int> nextLineOf;
    std::istringstream lines(gate.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        int writer = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "COM%d: line %d", &writer, &index), 2) << line;
        EXPECT_EQ(index, nextLineOf[writer]++) << line;
    }
    EXPECT_EQ(count, kWriters * kLines);
    std::map<int, int> nextReasonOf;
    std::istringstream reasons(err.str());
    for (std::string line; std::getline(reasons, line);) {
        int writer = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "COM%d: reason: %d", &writer, &index), 2) << line;
        EXPECT_EQ(index, nextReasonOf[writer]) << line;
        nextReasonOf[writer] += 50;
    }
    EXPECT_EQ(nextReasonOf, (std::map<int, int> { { 0, 200 }, { 1, 200 }, { 2, 200 }, { 3, 200 } }));
    EXPECT_EQ(closedCalls, 0);
}

// What is queued comes out in the order it was written, across both streams, and a closed output
// is told once; err still takes what follows.
TEST(OutputQueueTest, OrderAcrossTheStreamsAndAClosedOutputToldOnce)
{
    std::ostringstream both;
    int closedCalls = 0;
    {
        cli::OutputQueue queue(both, both, [&closedCalls] { ++closedCalls; });
        queue.out() << "Program =>FAIL\n";
        queue.err() << "reason: no answer\n";
        queue.out() << "Verify =>PASS\n";
        EXPECT_TRUE(queue.Drain());
        EXPECT_EQ(both.str(), "Program =>FAIL\nreason: no answer\nVerify =>PASS\n");
    }
    std::ostringstream closed;
    closed.setstate(std::ios::badbit); // as a pipe whose reader has gone
    std::ostringstream err;
    cli::OutputQueue queue(closed, err, [&closedCalls] { ++closedCalls; });
    queue.out() << "ERASE...\n";
    queue.err() << "reason: stopped\n";
    queue.out() << "Chip Erase =>PASS\n";
    EXPECT_FALSE(queue.Drain());
    EXPECT_EQ(closedCalls, 1);
    EXPECT_EQ(err.str(), "reason: stopped\n");
}

// Nothing waits for a flush: the queued streams hand on every output operation.
TEST(OutputQueueTest, TextWithoutAFlushStillComesOut)
{
    std::ostringstream out;
    cli::OutputQueue queue(out, out, [] {});
    queue.out() << "no line end, no flush";
    queue.out().put('.');
    EXPECT_TRUE(queue.Drain());
    EXPECT_EQ(out.str(), "no line end, no flush.");
    EXPECT_FALSE(cli::OutputQueue::Behind(out)) << "a stream of no queue is never behind";
    EXPECT_EQ(&cli::OutputQueue::Underlying(queue.err()), &out);
    EXPECT_EQ(&cli::OutputQueue::Underlying(out), &out);
}

} // namespace
} // namespace kvw
