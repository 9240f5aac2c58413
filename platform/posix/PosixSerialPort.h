#pragma once

#include "platform/SerialPort.h"

namespace kvw {

class Clock;
class DescriptorWait;

// A terminal device through termios. The descriptor never blocks: every wait is a poll, timed
// by the clock, so the time-outs are exact and a vanished device ends a wait at once.
class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort(Clock& clock, DescriptorWait& wait)
        : clock_(clock)
        , wait_(wait)
    {
    }
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    PortOpenStatus Open(const std::string& devicePath) override;
    void Close() override;
    bool SetBitRate(uint32_t rate) override;
    void Purge() override;
    void DiscardOutput() override;
    std::optional<size_t> Write(std::span<const uint8_t> bytes) override;
    std::optional<size_t> Read(std::span<uint8_t> buffer) override;
    PortWait WaitForData(int timeoutMs) override;

private:
    PortWait AwaitReady(short events, int timeoutMs);
    int RemainingMs(uint64_t deadline) const;

    Clock& clock_;
    DescriptorWait& wait_;
    int fd_ = -1;
};

// How a failed open(2) reads to the user.
PortOpenStatus OpenStatusFromErrno(int error);

} // namespace kvw
