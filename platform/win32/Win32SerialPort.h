#pragma once

#include <cstdint>
#include <optional>

#include "platform/SerialPort.h"

namespace kvw {

class Clock;

// A COM port through the Win32 communications functions, on a blocking handle. The waits are
// the driver's own time-outs (COMMTIMEOUTS), set before each read to what that read may take.
//
// WaitForData reads the first byte as its wait, because a blocking WaitCommEvent has no time
// limit; the next Read delivers that byte first and times the rest as if it had read it.
class Win32SerialPort final : public SerialPort {
public:
    explicit Win32SerialPort(Clock& clock)
        : clock_(clock)
    {
    }
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    PortOpenStatus Open(const std::string& devicePath) override;
    void Close() override;
    bool SetBitRate(uint32_t rate) override;
    void Purge() override;
    void DiscardOutput() override;
    std::optional<size_t> Write(std::span<const uint8_t> bytes) override;
    std::optional<size_t> Read(std::span<uint8_t> buffer) override;
    PortWait WaitForData(int timeoutMs) override;

private:
    // A read ends when its bytes have arrived, when intervalMs pass between two of them (0: no
    // such limit), or after perByteMs for each requested byte plus constantMs.
    struct ReadBounds {
        uint32_t intervalMs;
        uint32_t perByteMs;
        uint32_t constantMs;
    };

    // The read bounds of the link, which the first write already finds in place.
    static constexpr ReadBounds kLinkRead { kReadIntervalMs, kTotalPerByteMs, kTotalConstantMs };

    bool ConfigureLine();
    bool SetTimeouts(ReadBounds read);
    std::optional<size_t> ReadWithin(std::span<uint8_t> buffer, ReadBounds bounds);
    std::optional<size_t> ReadAfterFirstByte(std::span<uint8_t> buffer);

    Clock& clock_;
    void* handle_ = nullptr; // a HANDLE; null when closed
    std::optional<uint8_t> firstByte_; // read by WaitForData, not yet delivered
};

// How a failed CreateFile of a COM port reads to the user.
PortOpenStatus OpenStatusFromWin32Error(unsigned long error);

} // namespace kvw
