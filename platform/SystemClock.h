#pragma once

#include "platform/Clock.h"

namespace kvw {

// The system's monotonic clock (steady_clock, sub-millisecond on every platform built for) and
// its local time of day.
class SystemClock final : public Clock {
public:
    void Sleep(uint32_t milliseconds) override;
    bool SleepUnlessStopped(uint32_t milliseconds, const std::stop_token& stop) override;
    uint64_t NowMs() const override;
    std::string TimeOfDay() const override;
};

} // namespace kvw
