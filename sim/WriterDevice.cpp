#include "sim/WriterDevice.h"

#include <algorithm>
#include <numeric>

#include "sim/WriterLine.h"

namespace kvw::sim {

namespace {

constexpr uint32_t kSumMask = 0xFFFFFF;

size_t BlockCount(size_t bytes)
{
    return (bytes + kBlockSize - 1) / kBlockSize;
}

uint8_t PacketByte(const std::vector<uint8_t>& packet, size_t index)
{
    return index < packet.size() ? packet[index] : 0;
}

uint32_t ByteSum(const std::vector<uint8_t>& bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), uint32_t { 0 });
}

} // namespace

const WriterDevice::Operation WriterDevice::kOperations[] = {
    { kOpErase, "_Erase.kcs", &WriterDevice::Erase },
    { kOpBlankCheck, "_Blank.kcs", &WriterDevice::BlankCheck },
    { kOpProgram, "_Program.kcs", &WriterDevice::Program },
    { kOpVerify, "_Verify.kcs", &WriterDevice::Verify },
    { kOpLock, "_Lock.kcs", &WriterDevice::Lock },
    { kOpTransfer, "_Transfer.kcs", &WriterDevice::Transfer },
    { kOpReadAll, "_ReadAll.kcs", &WriterDevice::ReadAll },
    { kOpConfigRead, "_Program.kcs", &WriterDevice::ReadConfig },
};

WriterDevice::WriterDevice(const SimConfig& config, ChipFolder chip)
    : chip_(std::move(chip))
    , versionByte_(config.versionByte)
    , busyReplies_(config.busyReplies)
    , loader_(config.loaderVersion, config.busyReplies)
    , memory_(chip_.ChipSize(), 0xFF)
{
}

void WriterDevice::Serve(uint8_t code, WriterLine& line)
{
    if (line.faults().silent)
        return;
    if (loader_.active()) {
        loader_.Serve(code, line);
        return;
    }
    if (code == kOpVersion) {
        line.Send(versionByte_);
        return;
    }
    if (code == kOpEnterLoader) {
        if (Accept(code, line))
            loader_.Enter();
        return;
    }
    auto operation = std::find_if(std::begin(kOperations), std::end(kOperations),
        [code](const Operation& candidate) { return candidate.code == code; });
    if (operation != std::end(kOperations))
        RunOperation(*operation, line);
}

// Echo, command packet, then the operation's own part. Without a usable command file the
// program sends no packet, so neither is one awaited.
void WriterDevice::RunOperation(const Operation& operation, WriterLine& line)
{
    if (!Accept(operation.code, line))
        return;
    size_t length = chip_.PacketLength(operation.suffix);
    if (length == 0)
        return;
    auto packet = line.Receive(length);
    if (!packet)
        return;
    Record({ .code = operation.code, .packet = *packet });
    (this->*operation.run)(*packet, line);
}

bool WriterDevice::Accept(uint8_t code, WriterLine& line)
{
    if (line.faults().wrongEchoFor == code) {
        line.Send(static_cast<uint8_t>(~code));
        return false;
    }
    line.Send(code);
    return true;
}

void WriterDevice::SendStatus(uint8_t code, bool passed, WriterLine& line)
{
    line.Send(passed && line.faults().wrongStatus != code ? kStatusPassed : kStatusRefused);
}

// The 24-bit sum, most significant byte first; the program polls before the second and the
// third byte and then gives its verdict.
void WriterDevice::ExchangeSum(uint8_t code, uint32_t sum, WriterLine& line)
{
    if (line.faults().wrongSumFor == code)
        ++sum;
    sum &= kSumMask;
    for (int shift : { 16, 8, 0 }) {
        if (shift != 16) {
            auto poll = line.Receive();
            if (!poll)
                return;
            std::lock_guard lock(mutex_);
            last_.pollBytes.push_back(*poll);
        }
        line.Send(static_cast<uint8_t>(sum >> shift));
    }
    auto verdict = line.Receive();
    std::lock_guard lock(mutex_);
    last_.verdict = verdict;
}

void WriterDevice::Record(ExchangeRecord record)
{
    std::lock_guard lock(mutex_);
    last_ = std::move(record);
}

void WriterDevice::Erase(const Packet&, WriterLine& line)
{
    {
        std::lock_guard lock(mutex_);
        std::fill(memory_.begin(), memory_.end(), uint8_t { 0xFF });
        locked_ = false;
    }
    if (busyReplies_)
        line.Send(kStatusBusy);
    SendStatus(kOpErase, true, line);
}

void WriterDevice::BlankCheck(const Packet&, WriterLine& line)
{
    bool blank = std::ranges::all_of(Memory(), [](uint8_t byte) { return byte == 0xFF; });
    SendStatus(kOpBlankCheck, blank, line);
}

void WriterDevice::Lock(const Packet&, WriterLine& line)
{
    {
        std::lock_guard lock(mutex_);
        locked_ = true;
    }
    SendStatus(kOpLock, true, line);
}

// Bytes 5 to 7 of the packet give the last byte address; the blocks up to it follow back to
// back. A locked chip takes them but keeps its contents and fails.
void WriterDevice::Program(const Packet& packet, WriterLine& line)
{
    uint32_t lastByte
        = uint32_t { PacketByte(packet, 5) } << 16 | uint32_t { PacketByte(packet, 6) } << 8 | PacketByte(packet, 7);
    size_t blocks = (size_t { lastByte } + 1) / kBlockSize;
    bool locked = Locked();
    for (size_t index = 0; index < blocks; ++index) {
        auto block = line.Receive(kBlockSize);
        if (!block)
            return;
        if (!locked)
            StoreBlock(index, *block);
    }
    if (!locked)
        SetConfigValue(PacketByte(packet, 1));
    SendStatus(kOpProgram, !locked, line);
}

void WriterDevice::Verify(const Packet&, WriterLine& line)
{
    ExchangeSum(kOpVerify, ByteSum(ReadableMemory()), line);
}

// The program confirms each block by returning its last byte; a wrong byte, or a refusal on
// demand, makes it take the block again.
void WriterDevice::ReadAll(const Packet&, WriterLine& line)
{
    std::vector<uint8_t> chip = ReadableMemory();
    chip.resize(BlockCount(chip.size()) * kBlockSize, 0xFF);
    int refusals = line.faults().refuseReadBlock;
    for (auto block = chip.begin(); block != chip.end();) {
        line.Send(std::span(block, kBlockSize));
        auto reply = line.Receive();
        if (!reply)
            return;
        bool matches = *reply == block[kBlockSize - 1];
        bool confirmed = matches && refusals == 0;
        if (matches && !confirmed)
            --refusals;
        line.Send(confirmed ? kStatusPassed : kStatusRefused);
        if (confirmed)
            block += kBlockSize;
    }
}

// The whole chip arrives into the Writer's buffer, which replaces the chip's contents (the
// transfer erases first); the sum is that of the bytes received.
void WriterDevice::Transfer(const Packet& packet, WriterLine& line)
{
    size_t chipSize = MemorySize();
    auto buffer = line.Receive(BlockCount(chipSize) * kBlockSize);
    if (!buffer)
        return;
    {
        std::lock_guard lock(mutex_);
        std::copy_n(buffer->begin(), std::min(buffer->size(), memory_.size()), memory_.begin());
        locked_ = false;
        configValue_ = PacketByte(packet, 1);
    }
    ExchangeSum(kOpTransfer, ByteSum(*buffer), line);
}

void WriterDevice::ReadConfig(const Packet& packet, WriterLine& line)
{
    std::vector<uint8_t> reply(packet.size(), 0);
    reply[0] = ConfigValue();
    line.Send(reply);
}

// What the Writer can read of the chip: its bytes, or 0x00 throughout while it is locked.
std::vector<uint8_t> WriterDevice::ReadableMemory() const
{
    std::lock_guard lock(mutex_);
    return locked_ ? std::vector<uint8_t>(memory_.size(), 0) : memory_;
}

void WriterDevice::StoreBlock(size_t index, const std::vector<uint8_t>& block)
{
    std::lock_guard lock(mutex_);
    size_t start = index * kBlockSize;
    if (start >= memory_.size())
        return;
    size_t count = std::min<size_t>(kBlockSize, memory_.size() - start);
    std::copy_n(block.begin(), count, memory_.begin() + static_cast<std::ptrdiff_t>(start));
}

size_t WriterDevice::MemorySize() const
{
    std::lock_guard lock(mutex_);
    return memory_.size();
}

std::vector<uint8_t> WriterDevice::Memory() const
{
    std::lock_guard lock(mutex_);
    return memory_;
}

void WriterDevice::SetMemory(const std::vector<uint8_t>& memory)
{
    std::lock_guard lock(mutex_);
    memory_ = memory;
}

bool WriterDevice::Locked() const
{
    std::lock_guard lock(mutex_);
    return locked_;
}

uint8_t WriterDevice::ConfigValue() const
{
    std::lock_guard lock(mutex_);
    return configValue_;
}

void WriterDevice::SetConfigValue(uint8_t value)
{
    std::lock_guard lock(mutex_);
    configValue_ = value;
}

ExchangeRecord WriterDevice::LastExchange() const
{
    std::lock_guard lock(mutex_);
    return last_;
}

} // namespace kvw::sim
