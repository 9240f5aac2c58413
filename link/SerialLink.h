#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "link/WriterCodes.h"
#include "platform/SerialPort.h"

namespace kvw {

class Clock;

// How one send, receive or pause on the link ended.
enum class LinkStatus {
    Ok,
    Short, // a receive: the Writer paused before every byte asked for had come
    TimedOut, // the Writer sent nothing within the bound
    Gone, // the link is not open, or its device vanished
    Cancelled, // the user asked to stop
};

// How a receive ended, and how many bytes came.
struct [[nodiscard]] Received {
    LinkStatus status = LinkStatus::Ok;
    size_t count = 0;
};

// The program's only way to the Writer: one port, exchanges of up to kPacketLimit bytes.
//
// A link that is not open (never opened, its open failed, or its device vanished) fails every
// exchange at once; only the fixed pauses of ReceivePolled are still taken. A device that
// vanishes closes the link, which stays closed until the next Open. A stop requested through
// the token ends a wait within kCancelCheckMs and the link stays usable after a Purge.
class SerialLink {
public:
    // How often a wait for the Writer looks at the stop token.
    static constexpr int kCancelCheckMs = 20;

    // The device that a COM number opens; nullopt when it names none.
    using PortResolver = std::function<std::optional<std::string>(int port)>;

    SerialLink(std::unique_ptr<SerialPort> port, Clock& clock, PortResolver resolver, int firstByteMs = kFirstByteMs);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // True when the port is open and configured. A number that names no port (outside 1 to 255)
    // opens nothing, unless the resolver names a device for every number.
    [[nodiscard]] bool Open(int port);
    void SetBaudRate(uint32_t rate);
    void Purge();
    void Close();

    // Writes up to kPacketLimit bytes.
    [[nodiscard]] LinkStatus Send(std::span<const uint8_t> bytes);

    // Waits up to the first-byte bound for the Writer, then reads up to into.size() bytes (at
    // most kPacketLimit). Ok: all of them came. Short: some came, then the port's gap between
    // two bytes (or its bound on the whole read) ended the read. TimedOut: none came. Only the
    // bytes that arrive are written, so into is left as it was past count.
    Received Receive(std::span<uint8_t> into) { return ReceiveWithin(into, firstByteMs_); }
    Received ReceiveWithin(std::span<uint8_t> into, int boundMs);

    // One byte read between fixed pauses, without waiting for it; TimedOut when none came or
    // the Writer sent kNoAnswer.
    [[nodiscard]] LinkStatus ReceivePolled(uint8_t& byte);

    // A fixed pause between exchanges; Cancelled when a stop was asked for by its end.
    [[nodiscard]] LinkStatus Pause(uint32_t milliseconds);

    // Every later wait looks at this token; a default token never stops.
    void SetStopToken(std::stop_token token) { stop_ = std::move(token); }
    bool StopRequested() const { return stop_.stop_requested(); }
    const std::stop_token& stopToken() const { return stop_; }

    bool isOpen() const { return open_; }
    int firstByteMs() const { return firstByteMs_; }
    Clock& clock() const { return clock_; }

    // How the last Open went, so that a refused device can be explained to the user; nullopt
    // before the first.
    std::optional<PortOpenStatus> lastOpenStatus() const { return lastOpenStatus_; }

private:
    LinkStatus AwaitFirstByte(int boundMs);
    std::optional<size_t> Read(std::span<uint8_t> into);

    std::unique_ptr<SerialPort> port_;
    Clock& clock_;
    PortResolver resolver_;
    int firstByteMs_;
    bool open_ = false;
    std::optional<PortOpenStatus> lastOpenStatus_;
    std::stop_token stop_;
};

} // namespace kvw
