#include "platform/SystemClock.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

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
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[9];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

int SystemClock::PollFd(int fd, short events, int timeoutMs)
{
    pollfd entry { fd, events, 0 };
    for (;;) {
        int ready = ::poll(&entry, 1, timeoutMs);
        if (ready >= 0)
            return ready == 0 ? 0 : entry.revents;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace kvw
