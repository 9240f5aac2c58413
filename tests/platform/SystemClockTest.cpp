#include "platform/SystemClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>

namespace kvw {
namespace {

// The link's read bounds are tens of milliseconds: a clock that steps by a timer tick (16 ms on
// Windows) would misjudge them.
TEST(SystemClockTest, StepsByOneMillisecond)
{
    SystemClock clock;
    uint64_t smallestStep = UINT64_MAX;
    uint64_t last = clock.NowMs();
    for (int changes = 0; changes < 20;) {
        uint64_t now = clock.NowMs();
        ASSERT_GE(now, last) << "monotonic";
        if (now != last) {
            smallestStep = std::min(smallestStep, now - last);
            ++changes;
        }
        last = now;
    }
    EXPECT_EQ(smallestStep, 1u);
}

TEST(SystemClockTest, SleepWaitsAtLeastItsLength)
{
    SystemClock clock;
    uint64_t start = clock.NowMs();
    clock.Sleep(30);
    EXPECT_GE(clock.NowMs() - start, 30u);
}

TEST(SystemClockTest, TimeOfDayIsTwentyFourHourText)
{
    std::string text = SystemClock().TimeOfDay();
    EXPECT_TRUE(std::regex_match(text, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"))) << text;
}

} // namespace
} // namespace kvw
