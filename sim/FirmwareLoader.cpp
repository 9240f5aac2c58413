#include "sim/FirmwareLoader.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "link/WriterCodes.h"
#include "sim/WriterLine.h"

namespace kvw::sim {

namespace {

constexpr size_t kFirmwareSize = 0x10000;

// The block header names block A by the high bytes of A + 0x1FF and of A - 1, each followed by
// 0xFF; anything else is not a block of the firmware area.
std::optional<uint32_t> HeaderAddress(const std::vector<uint8_t>& arguments)
{
    uint32_t address = (uint32_t { arguments[0] } - 1) << 8 & 0xFFFF;
    bool consistent = arguments[0] % 2 == 1 && arguments[1] == 0xFF && arguments[3] == 0xFF
        && arguments[2] == ((address - 1) >> 8 & 0xFF);
    return consistent ? std::optional(address) : std::nullopt;
}

} // namespace

const FirmwareLoader::Command FirmwareLoader::kCommands[] = {
    { kLoaderVersionQuery, 1, true, &FirmwareLoader::QueryVersion },
    { kLoaderVersionQueryAgain, 1, true, &FirmwareLoader::QueryVersionAgain },
    { kLoaderErase, 0, true, &FirmwareLoader::Erase },
    { kLoaderBlockHeader, 4, true, &FirmwareLoader::ProgramBlock },
    { kLoaderBlockRepeat, 2, true, &FirmwareLoader::RepeatBlock },
    { kLoaderLeave, 2, true, &FirmwareLoader::Leave },
    // A loader of kind 2 takes two bare 0xAA bytes after its erase, answering each.
    { kLoaderPassed, 0, false, &FirmwareLoader::Confirm },
};

FirmwareLoader::FirmwareLoader(uint8_t versionByte, bool busyReplies)
    : versionByte_(versionByte)
    , busyReplies_(busyReplies)
    , firmware_(kFirmwareSize, 0xFF)
{
}

void FirmwareLoader::Enter()
{
    active_ = true;
    askedOnce_ = false;
}

void FirmwareLoader::Serve(uint8_t code, WriterLine& line)
{
    // The program repeats 0x22 after the echo; like every unknown byte, it is passed over.
    auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
        [code](const Command& candidate) { return candidate.code == code; });
    if (command == std::end(kCommands))
        return;
    auto arguments = line.Receive(command->argumentCount);
    if (!arguments)
        return;
    if (command->guarded) {
        auto guard = line.Receive(kLoaderGuard.size());
        if (!guard || !std::ranges::equal(*guard, kLoaderGuard))
            return;
    }
    (this->*command->run)(*arguments, line);
}

void FirmwareLoader::QueryVersion(const Arguments&, WriterLine& line)
{
    bool askAgain = busyReplies_ && !askedOnce_;
    askedOnce_ = true;
    line.Send(askAgain ? kLoaderAskAgain : versionByte_);
}

void FirmwareLoader::QueryVersionAgain(const Arguments&, WriterLine& line)
{
    line.Send(versionByte_);
}

void FirmwareLoader::Erase(const Arguments&, WriterLine& line)
{
    {
        std::lock_guard lock(mutex_);
        std::fill(firmware_.begin(), firmware_.end(), uint8_t { 0xFF });
    }
    if (busyReplies_)
        line.Send(kLoaderEraseBusy);
    line.Send(kLoaderPassed);
}

// The block's bytes come highest address first; the reply is their sum modulo 256.
void FirmwareLoader::ProgramBlock(const Arguments& arguments, WriterLine& line)
{
    auto address = HeaderAddress(arguments);
    if (!address) {
        line.Send(kStatusRefused);
        return;
    }
    line.Send(kLoaderPassed);
    auto data = line.Receive(kBlockSize);
    if (!data)
        return;
    {
        std::lock_guard lock(mutex_);
        std::copy(data->rbegin(), data->rend(), firmware_.begin() + *address);
    }
    auto sum = static_cast<uint8_t>(std::accumulate(data->begin(), data->end(), 0u));
    line.Send(BlockSumReply(sum, line));
}

uint8_t FirmwareLoader::BlockSumReply(uint8_t sum, WriterLine& line)
{
    if (faultsSerial_ != line.faultsSerial()) {
        faultsSerial_ = line.faultsSerial();
        wrongSumsLeft_ = line.faults().wrongLoaderSums;
    }
    if (wrongSumsLeft_ == 0)
        return sum;
    --wrongSumsLeft_;
    return static_cast<uint8_t>(sum + 1);
}

void FirmwareLoader::RepeatBlock(const Arguments&, WriterLine& line)
{
    line.Send(kLoaderPassed);
}

void FirmwareLoader::Leave(const Arguments&, WriterLine&)
{
    active_ = false;
}

void FirmwareLoader::Confirm(const Arguments&, WriterLine& line)
{
    line.Send(kLoaderPassed);
}

std::vector<uint8_t> FirmwareLoader::Firmware() const
{
    std::lock_guard lock(mutex_);
    return firmware_;
}

} // namespace kvw::sim
