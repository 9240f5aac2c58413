#pragma once

#include "platform/Clock.h"

namespace kvw {

class SystemClock final : public Clock {
public:
    void Sleep(uint32_t milliseconds) override;
    uint64_t NowMs() const override;
    std::string TimeOfDay() const override;
    int PollFd(int fd, short events, int timeoutMs) override;
};

} // namespace kvw
