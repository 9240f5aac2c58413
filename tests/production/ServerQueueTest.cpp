#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "production/ServerQueue.h"

namespace kvw::production {
namespace {

using namespace std::chrono_literals;

// The queue's thread held in a call, as a silent server holds it, until released.
class HeldQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.Post(0, [this] {
            started.set_value();
            released.wait();
        });
        started.get_future().wait();
    }

    void TearDown() override { release.set_value(); }

    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ServerQueue queue;
};

TEST_F(HeldQueue, ACallerWaitsOnlyItsBoundAndWorkNotStartedByThenIsDropped)
{
    auto ran = std::make_shared<bool>(false);
    EXPECT_EQ(queue.RunWithin([ran] { *ran = true; }, 50ms), ServerQueue::Ran::TimedOut);
    release.set_value();
    release = {}; // TearDown's own
    EXPECT_TRUE(queue.Drain(5s));
    EXPECT_FALSE(*ran) << "nobody waits for it any more";
    EXPECT_EQ(queue.RunWithin([ran] { *ran = true; }, 5s), ServerQueue::Ran::Done);
    EXPECT_TRUE(*ran);
}

TEST_F(HeldQueue, TheSameWorkWaitsOnceHoweverOftenItIsPosted)
{
    auto sends = std::make_shared<int>(0);
    for (int i = 0; i < 3; ++i)
        queue.Post(1, [sends] { ++*sends; });
    release.set_value();
    release = {};
    EXPECT_TRUE(queue.Drain(5s));
    EXPECT_EQ(*sends, 1);
    queue.Post(1, [sends] { ++*sends; });
    EXPECT_TRUE(queue.Drain(5s));
    EXPECT_EQ(*sends, 2) << "posted again after it ran, it runs again";
}

TEST_F(HeldQueue, AStopReleasesEveryCallerAtOnce)
{
    std::thread stopper([this] { queue.Stop(); });
    EXPECT_EQ(queue.RunWithin([] {}, 60s), ServerQueue::Ran::Stopped);
    stopper.join();
    EXPECT_EQ(queue.RunWithin([] {}, 60s), ServerQueue::Ran::Stopped) << "and later ones";
}

} // namespace
} // namespace kvw::production
