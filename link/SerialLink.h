#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace kvw {

// The program's only way to the Writer: one port, a transmit and a receive buffer of 550 bytes
// and a byte count that says how many bytes the next send or receive moves.
//
// (Link issue: add the constructor taking the port interface, the clock and the port
// resolver, and the private state; keep this public surface.)
class SerialLink {
public:
    static constexpr size_t kBufferSize = 550;

    uint32_t byteCount = 0;
    std::array<uint8_t, kBufferSize> txBuffer{};
    std::array<uint8_t, kBufferSize> rxBuffer{};  // a receive overwrites only what arrives

    // 1 when the port is open and configured, 0 when not; only the low 8 bits of port count.
    int Open(int port);
    void SetBaudRate(uint32_t rate);
    void Purge();
    int Send();
    int Receive();
    int ReceivePolled();
    void Close();
};

}  // namespace kvw
