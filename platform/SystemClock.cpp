/*
 * Sleeps and tells the time through the standard library, with a sleep that a stop token can cut
 * short.
 */
#include "platform/SystemClock.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/LocalTime.h"

namespace kvw {

void SystemClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool SystemClock::SleepUnlessStopped(uint32_t milliseconds, const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate stays false, so a spurious wake-up does not end the wait; the time-out or a
    // stop request does.
    woken.wait_for(lock, stop, std::chrono::milliseconds(milliseconds), [] { return false; });
    return !stop.stop_requested();
}

uint64_t SystemClock::NowMs() const
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string SystemClock::TimeOfDay() const
{
    std::tm local = LocalTime(std::time(nullptr));
    // Eight characters, as in 23:59:59, and the terminating null.
    char text[9];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace kvw
