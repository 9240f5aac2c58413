#pragma once

#include <memory>
#include <span>

#include "platform/SerialPort.h"

namespace kvw {

// Told of every burst that crosses the line, as it crosses it.
class PortWatcher {
public:
    virtual ~PortWatcher() = default;
    virtual void Sent(std::span<const uint8_t> bytes) = 0;
    virtual void Received(std::span<const uint8_t> bytes) = 0;
};

// A serial port that shows its watcher what it writes and reads, and otherwise is the port it
// wraps.
class WatchedPort final : public SerialPort {
public:
    WatchedPort(std::unique_ptr<SerialPort> port, PortWatcher& watcher);

    PortOpenStatus Open(const std::string& devicePath) override { return port_->Open(devicePath); }
    void Close() override { port_->Close(); }
    bool SetBitRate(uint32_t rate) override { return port_->SetBitRate(rate); }
    void Purge() override { port_->Purge(); }
    void DiscardOutput() override { port_->DiscardOutput(); }
    std::optional<size_t> Write(std::span<const uint8_t> bytes) override;
    std::optional<size_t> Read(std::span<uint8_t> buffer) override;
    PortWait WaitForData(int timeoutMs) override { return port_->WaitForData(timeoutMs); }

private:
    std::unique_ptr<SerialPort> port_;
    PortWatcher& watcher_;
};

} // namespace kvw
