#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/ChipFolder.h"
#include "sim/FirmwareLoader.h"
#include "sim/WriterSim.h"

namespace kvw::sim {

class WriterLine;

// The Writer itself: a chip memory, its lock and configuration value, and the firmware loader,
// answering one exchange at a time. The state may be read and set from other threads meanwhile.
class WriterDevice {
public:
    WriterDevice(const SimConfig& config, ChipFolder chip);

    // Answers the exchange that begins with code.
    void Serve(uint8_t code, WriterLine& line);

    std::vector<uint8_t> Memory() const;
    void SetMemory(const std::vector<uint8_t>& memory);
    bool Locked() const;
    uint8_t ConfigValue() const;
    void SetConfigValue(uint8_t value);
    ExchangeRecord LastExchange() const;
    const FirmwareLoader& loader() const { return loader_; }

private:
    using Packet = std::vector<uint8_t>;
    struct Operation {
        uint8_t code;
        const char* suffix; // the command file that gives the packet's length
        void (WriterDevice::*run)(const Packet& packet, WriterLine& line);
    };
    static const Operation kOperations[];

    void RunOperation(const Operation& operation, WriterLine& line);
    bool Accept(uint8_t code, WriterLine& line);
    void SendStatus(uint8_t code, bool passed, WriterLine& line);
    void ExchangeSum(uint8_t code, uint32_t sum, WriterLine& line);
    void Record(ExchangeRecord record);

    void Erase(const Packet& packet, WriterLine& line);
    void BlankCheck(const Packet& packet, WriterLine& line);
    void Lock(const Packet& packet, WriterLine& line);
    void Program(const Packet& packet, WriterLine& line);
    void Verify(const Packet& packet, WriterLine& line);
    void ReadAll(const Packet& packet, WriterLine& line);
    void Transfer(const Packet& packet, WriterLine& line);
    void ReadConfig(const Packet& packet, WriterLine& line);

    std::vector<uint8_t> ReadableMemory() const;
    size_t MemorySize() const;
    void StoreBlock(size_t index, const std::vector<uint8_t>& block);

    const ChipFolder chip_;
    const uint8_t versionByte_;
    const bool busyReplies_;
    FirmwareLoader loader_;

    mutable std::mutex mutex_;
    std::vector<uint8_t> memory_;
    bool locked_ = false;
    uint8_t configValue_ = 0;
    ExchangeRecord last_;
};

} // namespace kvw::sim
