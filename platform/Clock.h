#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

namespace kvw {

// Every pause and every wait for the line goes through a clock, so that tests can run the fixed
// pauses without waiting and still see each one.
class Clock {
public:
    virtual ~Clock() = default;

    virtual void Sleep(uint32_t milliseconds) = 0;

    // A pause that a stop ends early; false when the stop was asked for. Virtual time needs no
    // early end: it just sleeps and then looks.
    virtual bool SleepUnlessStopped(uint32_t milliseconds, const std::stop_token& stop)
    {
        Sleep(milliseconds);
        return !stop.stop_requested();
    }

    // Monotonic milliseconds; only differences mean anything.
    virtual uint64_t NowMs() const = 0;

    // Local time of day, "HH:MM:SS" on the 24-hour clock.
    virtual std::string TimeOfDay() const = 0;
};

} // namespace kvw
