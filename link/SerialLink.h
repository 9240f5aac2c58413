#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/WriterCodes.h"
#include "platform/SerialPort.h"

namespace kvw {

class Clock;

// The program's only way to the Writer: one port, a transmit and a receive buffer of 550 bytes
// and a byte count that says how many bytes the next send or receive moves.
//
// A link that is not open (never opened, its open failed, or its device vanished) fails every
// exchange at once; only the fixed pauses of ReceivePolled are still taken. A device that
// vanishes closes the link, which stays closed until the next Open.
class SerialLink {
public:
    // The device that a COM number opens; nullopt when it names none.
    using PortResolver = std::function<std::optional<std::string>(int port)>;

    SerialLink(std::unique_ptr<SerialPort> port, Clock& clock, PortResolver resolver, int firstByteMs = kFirstByteMs);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    uint32_t byteCount = 0;
    std::array<uint8_t, kPacketLimit> txBuffer {};
    std::array<uint8_t, kPacketLimit> rxBuffer {}; // a receive overwrites only what arrives

    // 1 when the port is open and configured, 0 when not; only the low 8 bits of port count.
    int Open(int port);
    void SetBaudRate(uint32_t rate);
    void Purge();
    int Send();

    // Waits up to the first-byte bound for the Writer, then reads up to byteCount bytes.
    // 0 when the read failed, the wait ran out or the link is not open; rxBuffer is then left
    // as it was, so callers must not trust an old byte there.
    int Receive();

    // Reads between fixed pauses; 0 when rxBuffer[0] is 0xFF afterwards (no answer).
    int ReceivePolled();
    void Close();

    bool isOpen() const { return open_; }

    // How the last Open went, so that a refused device can be explained to the user; nullopt
    // before the first.
    std::optional<PortOpenStatus> lastOpenStatus() const { return lastOpenStatus_; }

private:
    std::optional<size_t> ReadIntoBuffer();
    size_t TransferSize() const;

    std::unique_ptr<SerialPort> port_;
    Clock& clock_;
    PortResolver resolver_;
    int firstByteMs_;
    bool open_ = false;
    std::optional<PortOpenStatus> lastOpenStatus_;
};

} // namespace kvw
