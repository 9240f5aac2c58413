#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kvw {

// What an open can end in. PermissionDenied is told apart so that the user can learn why (an
// account outside the dialout group, for example); NotAComNumber is a COM number outside 1 to 255,
// for which nothing was opened.
enum class PortOpenStatus { Open, NoDevice, PermissionDenied, Busy, Failed, NotAComNumber };

enum class PortWait { Data, TimedOut, Gone };

// The serial port as the link uses it: blocking transfers with the time-outs below, on one
// device opened exclusively.
class SerialPort {
public:
    // A read ends when every requested byte has arrived, when this long passes between two bytes,
    // or after the total bound; a write is bounded the same way.
    static constexpr int kReadIntervalMs = 20;
    static constexpr int kTotalPerByteMs = 10;
    static constexpr int kTotalConstantMs = 100;

    static constexpr int TotalBoundMs(size_t byteCount)
    {
        return static_cast<int>(byteCount) * kTotalPerByteMs + kTotalConstantMs;
    }

    virtual ~SerialPort() = default;

    // Opens and sets the line up: 115,200 bit/s, 8 data bits, 1 stop bit, raw, no parity check,
    // no flow control, DTR and RTS on, both queues emptied. An open port is closed first.
    virtual PortOpenStatus Open(const std::string& devicePath) = 0;
    virtual void Close() = 0;

    // False when the rate is not one the line can run at or the port refused it.
    virtual bool SetBitRate(uint32_t rate) = 0;

    // Discards both queues and ends a break.
    virtual void Purge() = 0;

    // Discards what is written but has not left for the line yet, so that a port closed after a
    // stop closes at once rather than once the queue has drained.
    virtual void DiscardOutput() = 0;

    // The number of bytes written before the bound ran out; nullopt when the write failed
    // (no open port, or the device is gone).
    virtual std::optional<size_t> Write(std::span<const uint8_t> bytes) = 0;

    // The number of bytes read before the read ended; nullopt when the read failed.
    virtual std::optional<size_t> Read(std::span<uint8_t> buffer) = 0;

    // Waits for the first incoming byte, up to timeoutMs; reads nothing.
    virtual PortWait WaitForData(int timeoutMs) = 0;
};

} // namespace kvw
