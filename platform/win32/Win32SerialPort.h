#pragma once

#include <cstdint>
#include <optional>

#include "platform/SerialPort.h"

namespace kvw {

// A COM port through the Win32 communications functions, on a blocking handle. The waits are
// the driver's own time-outs (COMMTIMEOUTS), set before each read to what that read may take.
//
// WaitForData reads the first byte as its wait, because a blocking WaitCommEvent has no time
// limit; the next Read delivers that byte first.
class Win32SerialPort final : public SerialPort {
public:
    Win32SerialPort() = default;
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    PortOpenStatus Open(const std::string& devicePath) override;
    void Close() override;
    bool SetBitRate(uint32_t rate) override;
    void Purge() override;
    std::optional<size_t> Write(std::span<const uint8_t> bytes) override;
    std::optional<size_t> Read(std::span<uint8_t> buffer) override;
    PortWait WaitForData(int timeoutMs) override;

private:
    bool ConfigureLine();
    bool SetReadTimeouts(uint32_t intervalMs, uint32_t constantMs);
    std::optional<size_t> ReadFromDriver(std::span<uint8_t> buffer);

    void* handle_ = nullptr; // a HANDLE; null when closed
    std::optional<uint8_t> firstByte_; // read by WaitForData, not yet delivered
};

// How a failed CreateFile of a COM port reads to the user.
PortOpenStatus OpenStatusFromWin32Error(unsigned long error);

} // namespace kvw
