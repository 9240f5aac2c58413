/*
 * Replaces the Writer's firmware by talking to its loader in short commands, each closed by the
 * guard bytes. The public steps do not call one another: the caller reads the file, enters the
 * loader, asks its kind, erases, programs and leaves, in that order. All of them share the link's
 * buffers and byteCount, so one exchange must end before the next is set up. A missing reply is
 * kept apart from a wrong one, since silence ends the programming while a wrong answer is tried
 * again.
 */
#include "isp/IspUpdater.h"

#include <algorithm>

#include "app/WriterEngine.h"
#include "files/ChosenFile.h"
#include "files/IntelHex.h"
#include "isp/FirmwareFile.h"
#include "link/WriterCodes.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Prompts.h"

namespace kvw {

namespace {

constexpr uint32_t kBlockSize = 512;

// The top block, 0xFE00 to 0xFFFF, is never sent: the loader does not take it.
constexpr uint32_t kUnsentTopBlock = 0xFE00;

// Counts the erase commands sent, the first among them.
constexpr int kEraseAttempts = 2;
constexpr uint32_t kAskAgainPauseMs = 1000;
constexpr uint32_t kErasePauseMs = 1000;
constexpr uint32_t kKind2StepPauseMs = 150;
constexpr uint32_t kSettleMs = 1;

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
    // The cast drops everything above 16 bits: 0x03FF gives 0x03, and 0xFFFFFFFF gives 0xFF.
    return static_cast<uint8_t>(value >> 8);
}

} // namespace

IspUpdater::IspUpdater(WriterEngine& engine, std::string programFolder)
    : engine_(engine)
    , programFolder_(std::move(programFolder))
{
}

bool IspUpdater::OpenFirmwareFile(const std::string& path)
{
    // Set before the file is read, because the messages below name it.
    fileName = LowerFileName(path);
    FirmwareFile file = ReadFirmwareFile(path, programFolder_);
    switch (file.status) {
    case FirmwareStatus::Read:
        break;
    case FirmwareStatus::UnknownKind:
        engine_.prompts().Show(
            { "ISP file " + fileName + " is neither a binary (.bin) nor an Intel HEX (.hex) file." });
        break;
    case FirmwareStatus::CannotOpen:
        engine_.prompts().Show({ "OPEN " + fileName + " FILE FAIL!" });
        break;
    case FirmwareStatus::BadHex:
        engine_.prompts().Show({ HexStatusMessage(file.hexStatus) });
        break;
    }
    // Taken over on failure too, so the caller must go by the return value and not by these
    // members.
    firmware = std::move(file.bytes);
    fileLength = static_cast<uint32_t>(firmware.size());
    return file.status == FirmwareStatus::Read;
}

void IspUpdater::EnterIsp()
{
    SendByte(kOpEnterLoader);
    // The loader has to echo the code before it is sent a second time. A failure is only shown;
    // the caller gets no result.
    if (ReceiveReply() == kOpEnterLoader)
        SendByte(kOpEnterLoader);
    else
        engine_.prompts().Show({ "Go to ISP Fail!" });
}

LoaderKind IspUpdater::QueryLoaderKind()
{
    SerialLink& link = engine_.link;
    link.Purge();
    SendLoaderCommand({ kLoaderVersionQuery, 0xFF });
    // Filled in beforehand so that, if both polls bring nothing, an old byte is not read as the
    // version.
    link.rxBuffer[0] = SerialLink::kNoAnswer;
    link.byteCount = 1;
    if (link.ReceivePolled() == 0)
        link.ReceivePolled();
    uint8_t version = link.rxBuffer[0];
    // The loader can put the question off; after a pause it is asked once more, with a different
    // code.
    if (version == kLoaderAskAgain) {
        engine_.clock().Sleep(kAskAgainPauseMs);
        link.Purge();
        SendLoaderCommand({ kLoaderVersionQueryAgain, 0xFF });
        version = ReceiveReply().value_or(SerialLink::kNoAnswer);
    }
    LoaderKind kind = KindOfVersion(version);
    if (kind == LoaderKind::Unknown)
        engine_.prompts().Show({ "Out of ISP Version!" });
    return kind;
}

uint8_t IspUpdater::EraseFirmware()
{
    Progress& progress = engine_.progress();
    StartEraseProgress();
    engine_.link.Purge();
    uint8_t reply = SerialLink::kNoAnswer;
    // Ends at the first kLoaderPassed. Any other reply, or silence, uses up an attempt, and the
    // last reply goes to the caller.
    for (int attempt = 0; attempt < kEraseAttempts && reply != kLoaderPassed; ++attempt) {
        SendLoaderCommand({ kLoaderErase });
        progress.SetPos(3);
        progress.SetText("Erasing 75%");
        engine_.clock().Sleep(kErasePauseMs);
        reply = ReceiveReply().value_or(SerialLink::kNoAnswer);
        // Busy means the erase is under way, so a second reply is awaited instead of sending the
        // command again.
        if (reply == kLoaderEraseBusy)
            reply = ReceiveReply().value_or(SerialLink::kNoAnswer);
    }
    progress.SetPos(4);
    progress.SetText("Erasing 100%");
    progress.Hide();
    return reply;
}

void IspUpdater::EraseFirmwareKind2()
{
    Progress& progress = engine_.progress();
    Clock& clock = engine_.clock();
    StartEraseProgress();
    engine_.link.Purge();
    SendLoaderCommand({ kLoaderErase });
    // Five pauses of 150 ms, for 0 to 80 percent: the text follows the time, not the loader, and
    // gives it 750 ms before the reply is read.
    for (int percent = 0; percent < 100; percent += 20) {
        progress.StepIt();
        progress.SetText("Erasing " + std::to_string(percent) + " %");
        clock.Sleep(kKind2StepPauseMs);
    }
    // Any byte will do, its value is not looked at; after silence the confirmations are skipped.
    if (ReceiveReply()) {
        // This loader wants its erase confirmed twice.
        for (int confirmation = 0; confirmation < 2; ++confirmation) {
            clock.Sleep(kSettleMs);
            SendByte(kLoaderPassed);
            ReceiveReply();
        }
        clock.Sleep(kSettleMs);
        progress.StepIt();
        progress.SetText("Erasing 100%");
    }
    progress.Hide();
}

bool IspUpdater::ProgramFirmware(const std::string& name, std::span<const uint8_t> file)
{
    // Bytes past kFirmwareLimit are not sent; taking the smaller size also keeps first() within
    // the span.
    file = file.first(std::min<size_t>(file.size(), kFirmwareLimit));
    Progress& progress = engine_.progress();
    progress.BeginWaitCursor();
    progress.Show();
    // Counts a last, partly filled block: 1000 bytes give 1000 / 512 + 1 = 2 steps.
    progress.SetRange(static_cast<uint16_t>(file.size() / kBlockSize + 1));
    progress.SetStep(1);
    progress.SetPos(0);
    // The counter lives in the engine, and the percentage is worked out from it, so each
    // programming must start it at zero.
    engine_.blockCounter = 0;
    bool taken = SendBlocks(name, file);
    progress.Hide();
    progress.EndWaitCursor();
    return taken;
}

bool IspUpdater::SendBlocks(const std::string& name, std::span<const uint8_t> file)
{
    // Without this, size - 1 below would wrap round. An empty file counts as taken, with nothing
    // sent.
    if (file.empty())
        return true;
    // Start of the block that holds the last byte: 1000 bytes give 999 / 512 * 512 = 512, and so
    // do 1024.
    uint32_t address = (static_cast<uint32_t>(file.size()) - 1) / kBlockSize * kBlockSize;
    // A file that reaches into the top block starts at 0xFC00 instead.
    if (address == kUnsentTopBlock)
        address -= kBlockSize;
    for (;; address -= kBlockSize) {
        if (!SendBlock(name, file, address))
            return false;
        // Tested before the step down: address is unsigned and would wrap past zero instead of
        // going negative.
        if (address == 0)
            return true;
    }
}

// The bar moves on a block's first round only; a repeated block is the same step.
bool IspUpdater::SendBlock(const std::string& name, std::span<const uint8_t> file, uint32_t address)
{
    // A round is header, data and sum check. Only a differing sum leads to another round, which
    // first asks the loader for the repeat; silence or a refused header gives up at once.
    for (int round = 0; round < kRoundsPerBlock; ++round) {
        if (round > 0 && !RequestRepeats(address))
            return false;
        if (!SendBlockHeader(address))
            return false;
        if (round == 0)
            ShowBlockProgress(name, file.size());
        SumReply reply = SendBlockData(file, address);
        if (reply != SumReply::Differs)
            return reply == SumReply::Matched;
    }
    return false;
}

bool IspUpdater::SendBlockHeader(uint32_t address)
{
    SerialLink& link = engine_.link;
    for (int attempt = 0; attempt < kHeaderAttempts; ++attempt) {
        link.Purge();
        // Names the block by the high bytes of its last address and of the one just below it:
        // block 0x0200 sends 0x03 and 0x01. For block 0, address - 1 wraps and sends 0xFF.
        SendLoaderCommand({ kLoaderBlockHeader, High(address + 0x1FF), 0xFF, High(address - 1), 0xFF });
        std::optional<uint8_t> reply = ReceiveReply();
        if (!reply)
            return false;
        if (*reply == kLoaderPassed)
            return true;
    }
    return false;
}

void IspUpdater::ShowBlockProgress(const std::string& name, size_t fileSize)
{
    Progress& progress = engine_.progress();
    // 51200 is 512 bytes times 100: with one block counted of a 1024-byte file this gives 50. The
    // division needs a file that is not empty, which SendBlocks sees to.
    uint32_t percent = engine_.blockCounter * 51200u / static_cast<uint32_t>(fileSize);
    progress.SetText(name + "\nFile: " + name + "\nProgramming " + std::to_string(percent) + " %");
    progress.StepIt();
    // Raised after the text is made, so the first block shows 0 percent.
    ++engine_.blockCounter;
}

// The block goes out highest address first; bytes past the end of the file are 0xFF.
IspUpdater::SumReply IspUpdater::SendBlockData(std::span<const uint8_t> file, uint32_t address)
{
    SerialLink& link = engine_.link;
    uint8_t sum = 0;
    for (uint32_t i = 0; i < kBlockSize; ++i) {
        // For block 0x0200, i = 0 takes 0x03FF and i = 511 takes 0x0200.
        uint32_t at = address + kBlockSize - 1 - i;
        uint8_t byte = at < file.size() ? file[at] : uint8_t { 0xFF };
        link.txBuffer[i] = byte;
        // Keeps the low 8 bits, 0xFF + 0x02 giving 0x01, and counts the fill bytes too, as they
        // are sent like the rest.
        sum = static_cast<uint8_t>(sum + byte);
    }
    link.byteCount = kBlockSize;
    link.Send();
    std::optional<uint8_t> reply = ReceiveReply();
    engine_.clock().Sleep(kSettleMs);
    if (!reply)
        return SumReply::Silent;
    // The loader answers with its own sum of the block, so any byte value can be a good reply.
    return *reply == sum ? SumReply::Matched : SumReply::Differs;
}

bool IspUpdater::RequestRepeats(uint32_t address)
{
    // Only silence gives false. If no request gets kLoaderPassed, the round still goes on, and the
    // reply to the block header decides.
    for (int request = 0; request < kRepeatRequests; ++request) {
        std::optional<uint8_t> reply = RequestBlockRepeat(kLoaderBlockRepeat, High(address + 0x1FF));
        if (!reply)
            return false;
        if (*reply == kLoaderPassed)
            break;
    }
    return true;
}

std::optional<uint8_t> IspUpdater::RequestBlockRepeat(uint8_t code, uint8_t high)
{
    // Drops what is left of the failed round, so that the reply read below belongs to this
    // request.
    engine_.link.Purge();
    SendLoaderCommand({ code, high, 0xFF });
    engine_.clock().Sleep(kSettleMs);
    std::optional<uint8_t> reply = ReceiveReply();
    engine_.clock().Sleep(kSettleMs);
    return reply;
}

void IspUpdater::LeaveIsp()
{
    engine_.link.Purge();
    // No reply is awaited, so the caller cannot tell from here whether the loader has left.
    SendLoaderCommand({ kLoaderLeave, 0xFF, 0xFF });
}

void IspUpdater::SendLoaderCommand(std::initializer_list<uint8_t> bytes)
{
    SerialLink& link = engine_.link;
    // The guard follows right after the command, and byteCount covers both; txBuffer must have
    // room for the two together.
    auto end = std::copy(bytes.begin(), bytes.end(), link.txBuffer.begin());
    std::copy(kLoaderGuard.begin(), kLoaderGuard.end(), end);
    link.byteCount = static_cast<uint32_t>(bytes.size() + kLoaderGuard.size());
    link.Send();
}

void IspUpdater::SendByte(uint8_t byte)
{
    engine_.link.txBuffer[0] = byte;
    engine_.link.byteCount = 1;
    engine_.link.Send();
}

// An old byte in rxBuffer is never taken for an answer.
std::optional<uint8_t> IspUpdater::ReceiveReply()
{
    SerialLink& link = engine_.link;
    // byteCount served the last send as its length; here it is the number of bytes wanted, so it
    // is set anew for each reply.
    link.byteCount = 1;
    if (link.Receive() != 1)
        return std::nullopt;
    return link.rxBuffer[0];
}

void IspUpdater::StartEraseProgress()
{
    Progress& progress = engine_.progress();
    progress.Show();
    // Four steps make position 3 the 75 percent that EraseFirmware shows.
    progress.SetRange(4);
    progress.SetStep(1);
    progress.SetPos(0);
}

} // namespace kvw
