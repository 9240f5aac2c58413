#include "platform/SystemClock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/LocalTime.h"

namespace kvw {

void SystemClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t SystemClock::NowMs() const
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string SystemClock::TimeOfDay() const
{
    std::tm local = LocalTime(std::time(nullptr));
    char text[9];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace kvw
