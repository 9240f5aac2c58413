#include "session/IspUpdater.h"

#include <algorithm>
#include <array>

#include "files/ChosenFile.h"
#include "link/WriterCodes.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"
#include "session/FirmwareFile.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

constexpr uint8_t kKind2Versions[] = { kLoaderKind2Version, 0x28, 0xA7, 0xA8 };

LoaderKind KindOfVersion(uint8_t version)
{
    if (version == kLoaderKind4Version)
        return LoaderKind::Kind4;
    if (std::ranges::find(kKind2Versions, version) != std::end(kKind2Versions))
        return LoaderKind::Kind2;
    return LoaderKind::Unknown;
}

uint8_t High(uint32_t value)
{
    return static_cast<uint8_t>(value >> 8);
}

} // namespace

IspUpdater::IspUpdater(WriterEngine& engine, std::string dataFolder)
    : engine_(engine)
    , dataFolder_(std::move(dataFolder))
{
}

bool IspUpdater::OpenFirmwareFile(const std::string& path)
{
    fileName = LowerFileName(path);
    FirmwareFile file = ReadFirmwareFile(path, dataFolder_);
    switch (file.status) {
    case FirmwareStatus::Read:
        break;
    case FirmwareStatus::UnknownKind:
        engine_.prompts().Show({ "ISP file " + fileName + " is neither a binary (.bin) nor an Intel HEX (.hex) file."
            + OtherFormatsNote() });
        break;
    case FirmwareStatus::Refused:
        engine_.prompts().Show({ file.message });
        break;
    }
    firmware = std::move(file.bytes);
    fileLength = static_cast<uint32_t>(firmware.size());
    return file.status == FirmwareStatus::Read;
}

ExchangeResult IspUpdater::EnterIsp()
{
    ExchangeResult result = engine_.BeginExchange();
    if (result.ok())
        result = SendByte(Step::EnterLoader, kOpEnterLoader);
    uint8_t echo = kNoAnswer;
    if (result.ok())
        result = engine_.ReceiveByte(Step::EnterLoader, echo);
    if (result.ok() && echo == kOpEnterLoader)
        return SendByte(Step::EnterLoader, kOpEnterLoader);
    if (result.ok())
        result = { .step = Step::EnterLoader, .kind = Failure::NoEcho, .reply = echo };
    if (!result.cancelled())
        engine_.prompts().Show({ "Go to ISP Fail!" });
    return result;
}

LoaderKind IspUpdater::QueryLoaderKind(ExchangeResult& result)
{
    SerialLink& link = engine_.link();
    link.Purge();
    result = SendLoaderCommand(Step::LoaderVersion, { kLoaderVersionQuery, 0xFF });
    uint8_t version = kNoAnswer;
    if (!result.cancelled()) {
        LinkStatus polled = link.ReceivePolled(version);
        if (polled == LinkStatus::TimedOut || polled == LinkStatus::Gone)
            polled = link.ReceivePolled(version);
        if (result.ok())
            result = ExchangeResult::FromLink(polled, Step::LoaderVersion, link);
    }
    if (version == kLoaderAskAgain) {
        result = engine_.Pause(Step::LoaderVersion, kLoaderAskAgainPauseMs);
        link.Purge();
        if (result.ok())
            result = SendLoaderCommand(Step::LoaderVersion, { kLoaderVersionQueryAgain, 0xFF });
        version = kNoAnswer;
        if (result.ok())
            result = engine_.ReceiveByte(Step::LoaderVersion, version);
    }
    LoaderKind kind = KindOfVersion(version);
    if (kind != LoaderKind::Unknown)
        return kind;
    if (result.ok())
        result = { .step = Step::LoaderVersion, .kind = Failure::WrongStatus, .reply = version };
    if (!result.cancelled())
        engine_.prompts().Show({ "Out of ISP Version!" });
    return kind;
}

ExchangeResult IspUpdater::EraseFirmware()
{
    Progress& progress = engine_.progress();
    StartEraseProgress();
    engine_.link().Purge();
    ExchangeResult result = ExchangeResult::Failed(Step::LoaderErase, Failure::NoReply);
    uint8_t reply = kNoAnswer;
    for (int attempt = 0; attempt < kLoaderEraseAttempts && reply != kLoaderPassed; ++attempt) {
        result = SendLoaderCommand(Step::LoaderErase, { kLoaderErase });
        progress.SetPos(3);
        progress.SetText("Erasing 75%");
        if (result.ok())
            result = engine_.Pause(Step::LoaderErase, kLoaderErasePauseMs);
        reply = kNoAnswer;
        if (result.ok())
            result = engine_.ReceiveByte(Step::LoaderErase, reply);
        if (result.ok() && reply == kLoaderEraseBusy)
            result = engine_.ReceiveByte(Step::LoaderErase, reply);
    }
    progress.SetPos(4);
    progress.SetText("Erasing 100%");
    progress.Hide();
    if (result.ok() && reply != kLoaderPassed)
        return { .step = Step::LoaderErase, .kind = Failure::WrongStatus, .reply = reply };
    return result;
}

ExchangeResult IspUpdater::EraseFirmwareKind2()
{
    Progress& progress = engine_.progress();
    StartEraseProgress();
    engine_.link().Purge();
    ExchangeResult result = SendLoaderCommand(Step::LoaderErase, { kLoaderErase });
    for (int percent = 0; percent < 100; percent += 20) {
        progress.StepIt();
        progress.SetText("Erasing " + std::to_string(percent) + " %");
        if (result.ok())
            result = engine_.Pause(Step::LoaderErase, kLoaderKind2StepPauseMs);
    }
    uint8_t reply = 0;
    if (result.ok() && engine_.ReceiveByte(Step::LoaderErase, reply).ok()) {
        // This loader wants its erase confirmed twice.
        for (int confirmation = 0; confirmation < 2 && result.ok(); ++confirmation) {
            result = engine_.Pause(Step::LoaderErase, kLoaderSettleMs);
            if (result.ok())
                result = SendByte(Step::LoaderErase, kLoaderPassed);
            if (result.ok())
                (void)engine_.ReceiveByte(Step::LoaderErase, reply); // the confirmation's answer does not decide
        }
        if (result.ok())
            result = engine_.Pause(Step::LoaderErase, kLoaderSettleMs);
        progress.StepIt();
        progress.SetText("Erasing 100%");
    }
    progress.Hide();
    return result;
}

ExchangeResult IspUpdater::ProgramFirmware(const std::string& name, std::span<const uint8_t> file)
{
    file = file.first(std::min<size_t>(file.size(), kFirmwareLimit));
    Progress& progress = engine_.progress();
    progress.BeginWaitCursor();
    progress.Show();
    progress.SetRange(static_cast<uint16_t>(file.size() / kBlockSize + 1));
    progress.SetStep(1);
    progress.SetPos(0);
    blockCounter_ = 0;
    ExchangeResult taken = SendBlocks(name, file);
    progress.Hide();
    progress.EndWaitCursor();
    return taken;
}

ExchangeResult IspUpdater::SendBlocks(const std::string& name, std::span<const uint8_t> file)
{
    if (file.empty())
        return ExchangeResult::Passed();
    uint32_t address = (static_cast<uint32_t>(file.size()) - 1) / kBlockSize * kBlockSize;
    if (address == kLoaderUnsentTopBlock)
        address -= kBlockSize;
    for (;; address -= kBlockSize) {
        ExchangeResult sent = SendBlock(name, file, address);
        if (!sent.ok() || address == 0)
            return sent;
    }
}

// The bar moves on a block's first round only; a repeated block is the same step.
ExchangeResult IspUpdater::SendBlock(const std::string& name, std::span<const uint8_t> file, uint32_t address)
{
    for (int round = 0; round < kLoaderRoundsPerBlock; ++round) {
        if (round > 0) {
            ExchangeResult repeated = RequestRepeats(address);
            if (!repeated.ok())
                return repeated;
        }
        ExchangeResult header = SendBlockHeader(address);
        if (!header.ok())
            return header;
        if (round == 0)
            ShowBlockProgress(name, file.size());
        bool differs = false;
        ExchangeResult data = SendBlockData(file, address, differs);
        if (!data.ok() || !differs)
            return data;
    }
    return ExchangeResult::Failed(Step::Block, Failure::SumsDiffer, address);
}

ExchangeResult IspUpdater::SendBlockHeader(uint32_t address)
{
    uint8_t reply = kNoAnswer;
    for (int attempt = 0; attempt < kLoaderHeaderAttempts; ++attempt) {
        engine_.link().Purge();
        ExchangeResult sent = SendLoaderCommand(
            Step::BlockHeader, { kLoaderBlockHeader, High(address + 0x1FF), 0xFF, High(address - 1), 0xFF }, address);
        if (!sent.ok())
            return sent;
        ExchangeResult received = engine_.ReceiveByte(Step::BlockHeader, reply, address);
        if (!received.ok())
            return received;
        if (reply == kLoaderPassed)
            return received;
    }
    return { .step = Step::BlockHeader, .kind = Failure::WrongStatus, .address = address, .reply = reply };
}

void IspUpdater::ShowBlockProgress(const std::string& name, size_t fileSize)
{
    Progress& progress = engine_.progress();
    uint32_t percent = blockCounter_ * kBlockPercent / static_cast<uint32_t>(fileSize);
    progress.SetText(name + "\nFile: " + name + "\nProgramming " + std::to_string(percent) + " %");
    progress.StepIt();
    ++blockCounter_;
}

// The block goes out highest address first; bytes past the end of the file are 0xFF.
ExchangeResult IspUpdater::SendBlockData(std::span<const uint8_t> file, uint32_t address, bool& differs)
{
    std::array<uint8_t, kBlockSize> block {};
    uint8_t sum = 0;
    for (uint32_t i = 0; i < kBlockSize; ++i) {
        uint32_t at = address + kBlockSize - 1 - i;
        block[i] = at < file.size() ? file[at] : uint8_t { 0xFF };
        sum = static_cast<uint8_t>(sum + block[i]);
    }
    ExchangeResult sent = engine_.SendBytes(Step::Block, block, address);
    if (!sent.ok())
        return sent;
    uint8_t reply = 0;
    ExchangeResult received = engine_.ReceiveByte(Step::Block, reply, address);
    ExchangeResult settled = engine_.Pause(Step::Block, kLoaderSettleMs);
    if (!received.ok())
        return received;
    differs = reply != sum;
    return settled;
}

ExchangeResult IspUpdater::RequestRepeats(uint32_t address)
{
    for (int request = 0; request < kLoaderRepeatRequests; ++request) {
        uint8_t reply = 0;
        ExchangeResult requested = RequestBlockRepeat(address, reply);
        if (!requested.ok() || reply == kLoaderPassed)
            return requested;
    }
    return ExchangeResult::Passed();
}

ExchangeResult IspUpdater::RequestBlockRepeat(uint32_t address, uint8_t& reply)
{
    engine_.link().Purge();
    ExchangeResult sent
        = SendLoaderCommand(Step::BlockRepeat, { kLoaderBlockRepeat, High(address + 0x1FF), 0xFF }, address);
    if (sent.ok())
        sent = engine_.Pause(Step::BlockRepeat, kLoaderSettleMs);
    if (!sent.ok())
        return sent;
    ExchangeResult received = engine_.ReceiveByte(Step::BlockRepeat, reply, address);
    ExchangeResult settled = engine_.Pause(Step::BlockRepeat, kLoaderSettleMs);
    return received.ok() ? settled : received;
}

ExchangeResult IspUpdater::LeaveIsp()
{
    engine_.link().Purge();
    return SendLoaderCommand(Step::LeaveLoader, { kLoaderLeave, 0xFF, 0xFF });
}

ExchangeResult IspUpdater::SendLoaderCommand(
    Step step, std::initializer_list<uint8_t> bytes, std::optional<uint32_t> address)
{
    std::array<uint8_t, 8> command {};
    auto end = std::copy(bytes.begin(), bytes.end(), command.begin());
    end = std::copy(kLoaderGuard.begin(), kLoaderGuard.end(), end);
    return engine_.SendBytes(step, std::span(command.begin(), end), address);
}

ExchangeResult IspUpdater::SendByte(Step step, uint8_t byte)
{
    return engine_.SendBytes(step, std::span(&byte, 1));
}

void IspUpdater::StartEraseProgress()
{
    Progress& progress = engine_.progress();
    progress.Show();
    progress.SetRange(4);
    progress.SetStep(1);
    progress.SetPos(0);
}

} // namespace kvw
