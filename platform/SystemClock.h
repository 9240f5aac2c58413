#pragma once

#include "platform/Clock.h"

namespace kvw {

class SystemClock final : public Clock {
public:
    void Sleep(uint32_t milliseconds) override;
    bool SleepUnlessStopped(uint32_t milliseconds, const std::stop_token& stop) override;
    uint64_t NowMs() const override;
    std::string TimeOfDay() const override;
    int PollFd(int fd, short events, int timeoutMs) override;
};

} // namespace kvw
