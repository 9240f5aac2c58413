// The seven chip transactions of the Writer engine. Each clears the link, sends the operation
// code and waits for its echo, sends the chip's command packet, moves its data and judges the
// Writer's final status byte. The first step that fails ends the transaction with its result.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "document/BufferFile.h"
#include "link/WriterCodes.h"
#include "platform/OutOfMemory.h"
#include "platform/Progress.h"
#include "session/ReadAllBlocks.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

// Read all adds kBlockPercent to a tally per block and steps its bar each time the tally passes
// another scale unit, over a bar of the chip's size in hundredths of that unit.
constexpr uint64_t kReadScale = 65536;
constexpr uint32_t kReadBarUnit = kReadScale / 100; // 655

// Hides the progress display (and ends the wait cursor) on every path out of a transaction.
class ProgressScope {
public:
    ProgressScope(Progress& progress, bool waitCursor)
        : progress_(progress)
        , waitCursor_(waitCursor)
    {
        if (waitCursor_)
            progress_.BeginWaitCursor();
    }
    ~ProgressScope()
    {
        if (shown_)
            progress_.Hide();
        if (waitCursor_)
            progress_.EndWaitCursor();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void StartBar(uint32_t maximum)
    {
        progress_.SetRange(static_cast<uint16_t>(maximum));
        progress_.Show();
        shown_ = true;
        progress_.SetStep(1);
        progress_.SetPos(0);
        steps_ = 0;
    }
    void Step(const std::string& text)
    {
        progress_.SetText(text);
        progress_.StepIt();
        ++steps_;
    }
    void HideNow()
    {
        if (shown_)
            progress_.Hide();
        shown_ = false;
    }
    uint32_t steps() const { return steps_; }

private:
    Progress& progress_;
    bool waitCursor_;
    bool shown_ = false;
    uint32_t steps_ = 0;
};

std::string ProgrammingText(const std::string& chipName, uint32_t percent)
{
    return "\nDevice:" + chipName + ", \nProgramming " + std::to_string(percent) + " %";
}

// The Writer's status byte must say passed.
ExchangeResult AwaitPassed(WriterEngine& engine)
{
    uint8_t status = 0;
    ExchangeResult received = engine.ReceiveByte(Step::Status, status);
    if (!received.ok())
        return received;
    if (status != kStatusPassed)
        return { .step = Step::Status, .kind = Failure::WrongStatus, .reply = status };
    return ExchangeResult::Passed();
}

// The Writer's 24-bit sum, most significant byte first, with one poll byte before the second
// and before the third.
ExchangeResult ReadSum(WriterEngine& engine, uint8_t pollByte, uint32_t& sum)
{
    sum = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            ExchangeResult polled = engine.SendBytes(Step::Sum, std::span(&pollByte, 1));
            if (!polled.ok())
                return polled;
        }
        uint8_t byte = 0;
        ExchangeResult received = engine.ReceiveByte(Step::Sum, byte);
        if (!received.ok())
            return received;
        sum = sum << 8 | byte;
        ExchangeResult paused = engine.Pause(Step::Sum, kSumBytePauseMs);
        if (!paused.ok())
            return paused;
    }
    return ExchangeResult::Passed();
}

ExchangeResult SendVerdict(WriterEngine& engine, uint32_t writerSum, uint32_t expected)
{
    bool equal = writerSum == (expected & 0xFFFFFFu);
    uint8_t verdict = equal ? kVerdictEqual : kVerdictDiffer;
    ExchangeResult sent = engine.SendBytes(Step::Verdict, std::span(&verdict, 1));
    if (!sent.ok())
        return sent;
    return equal ? ExchangeResult::Passed() : ExchangeResult::Failed(Step::Verdict, Failure::SumsDiffer);
}

// The image's blocks from address 0 to lastBlock; bytes the file does not have go out as 0xFF.
// percentOf: what the bar's percentage is taken of (0 shows 100). sum, when given, adds up the
// bytes sent.
ExchangeResult SendImageBlocks(WriterEngine& engine, ProgressScope& bar, const std::string& chipName,
    const ImageSource& image, uint32_t lastBlock, uint32_t percentOf, uint32_t* sum)
{
    std::array<uint8_t, kBlockSize> block {};
    for (uint64_t a = 0; a <= lastBlock; a += kBlockSize) {
        uint32_t address = static_cast<uint32_t>(a);
        uint32_t percent
            = percentOf == 0 ? 100 : static_cast<uint32_t>(uint64_t { bar.steps() } * kBlockPercent / percentOf);
        bar.Step(ProgrammingText(chipName, percent));
        block.fill(0xFF);
        image.ReadAt(address, block);
        engine.sentOverlay().ApplyTo(block, address);
        ExchangeResult sent = engine.SendBytes(Step::Block, block, address);
        if (!sent.ok())
            return sent;
        if (sum) {
            for (uint8_t byte : block)
                *sum += byte;
        }
    }
    return ExchangeResult::Passed();
}

// Blocks are stored whole, so only a positive multiple of the block size can be read.
bool IsWholeBlocks(uint32_t chipSize)
{
    return chipSize != 0 && chipSize % kBlockSize == 0;
}

// Read all as the read command does it: every block confirmed as it comes, into the image.
class IntoImage final : public ReadAllBlocks {
public:
    IntoImage(std::vector<uint8_t>& image, std::vector<uint32_t>& lineErrors)
        : image_(image)
        , lineErrors_(lineErrors)
    {
    }
    bool Take(uint32_t offset, std::span<const uint8_t> block) override
    {
        std::ranges::copy(block, image_.begin() + offset);
        return true;
    }
    void CameShort(uint32_t offset) override
    {
        if (lineErrors_.empty() || lineErrors_.back() != offset)
            lineErrors_.push_back(offset);
    }

private:
    std::vector<uint8_t>& image_;
    std::vector<uint32_t>& lineErrors_;
};

// The rest of a block that came short is heard out no longer than this, so that the request to
// send the block again still finds the Writer waiting for the program.
constexpr int kHearOutLimitMs = kWriterGiveUpMs / 2;

// The rest of a block that came short with got of its bytes: heard out into block until the
// block is full or the line has been quiet for quietMs, so that the Writer has sent all it
// will and waits for the confirmation. Ok with the bytes heard in all, or why the line failed.
Received HearOutRest(SerialLink& link, std::span<uint8_t> block, size_t got, int quietMs)
{
    while (got < block.size()) {
        Received more = link.ReceiveWithin(block.subspan(got), quietMs);
        if (more.status == LinkStatus::TimedOut)
            break;
        if (more.status != LinkStatus::Ok && more.status != LinkStatus::Short)
            return more;
        got += more.count;
    }
    return { LinkStatus::Ok, got };
}

} // namespace

ExchangeResult WriterEngine::Erase(const std::string& chipName)
{
    ExchangeResult opened = OpenExchange(kOpErase);
    if (!opened.ok())
        return opened;
    link_.Purge();
    ExchangeResult sent = SendPacket(chipName, "_Erase.kcs");
    if (!sent.ok())
        return sent;
    uint8_t status = 0;
    ExchangeResult received = ReceiveByte(Step::Status, status);
    if (!received.ok() || status == kStatusPassed)
        return received;
    // A Writer may first report that erasing has begun, then the result.
    if (status == kStatusBusy)
        return AwaitPassed(*this);
    return { .step = Step::Status, .kind = Failure::WrongStatus, .reply = status };
}

ExchangeResult WriterEngine::BlankCheck(const std::string& chipName)
{
    ExchangeResult opened = OpenExchange(kOpBlankCheck);
    if (!opened.ok())
        return opened;
    ExchangeResult sent = SendPacket(chipName, "_Blank.kcs");
    return sent.ok() ? AwaitPassed(*this) : sent;
}

ExchangeResult WriterEngine::Lock(const std::string& chipName)
{
    ExchangeResult opened = OpenExchange(kOpLock);
    if (!opened.ok())
        return opened;
    ExchangeResult sent = SendPacket(chipName, "_Lock.kcs");
    return sent.ok() ? AwaitPassed(*this) : sent;
}

ExchangeResult WriterEngine::Program(
    const std::string& chipName, const ImageSource& image, uint32_t chipSize, int32_t configValue, uint32_t endAddress)
{
    uint32_t lastBlock = std::min(endAddress, chipSize - 1u) / kBlockSize * kBlockSize;
    uint32_t lastByte = lastBlock + kBlockSize - 1;

    ProgressScope bar(progress(), false);
    bar.StartBar(lastBlock / kBlockSize + 1);

    ExchangeResult opened = OpenExchange(kOpProgram);
    if (!opened.ok())
        return opened;
    size_t count = 0;
    ExchangeResult loaded = LoadCommandFile(chipName, "_Program.kcs", count);
    if (!loaded.ok())
        return loaded;
    packet_[1] = static_cast<uint8_t>(configValue);
    packet_[2] = packet_[3] = packet_[4] = 0;
    packet_[5] = static_cast<uint8_t>(lastByte >> 16);
    packet_[6] = static_cast<uint8_t>(lastByte >> 8);
    packet_[7] = static_cast<uint8_t>(lastByte);
    ExchangeResult sent = SendBytes(Step::CommandPacket, std::span(packet_).first(count));
    if (!sent.ok())
        return sent;
    ExchangeResult paused = Pause(Step::CommandPacket, kProgramStartPauseMs);
    if (!paused.ok())
        return paused;

    ExchangeResult blocks = SendImageBlocks(*this, bar, chipName, image, lastBlock, lastBlock, nullptr);
    if (!blocks.ok())
        return blocks;
    bar.HideNow();
    return AwaitPassed(*this);
}

ExchangeResult WriterEngine::Verify(const std::string& chipName, uint32_t expectedSum, uint32_t& writerSum)
{
    ExchangeResult opened = OpenExchange(kOpVerify);
    if (!opened.ok())
        return opened;
    ExchangeResult sent = SendPacket(chipName, "_Verify.kcs");
    if (!sent.ok())
        return sent;
    ExchangeResult paused = Pause(Step::CommandPacket, kVerifySumPauseMs);
    if (!paused.ok())
        return paused;
    // The poll byte is the packet's first byte.
    uint32_t sum = 0;
    ExchangeResult read = ReadSum(*this, packet_[0], sum);
    if (!read.ok())
        return read;
    writerSum = sum;
    return SendVerdict(*this, sum, expectedSum);
}

ExchangeResult WriterEngine::ReadAll(
    const std::string& chipName, BufferFile& imageFile, uint32_t chipSize, std::vector<uint32_t>& lineErrors)
{
    if (!IsWholeBlocks(chipSize))
        return ExchangeResult::Failed(Step::Store, Failure::BufferUnavailable);
    std::vector<uint8_t> image;
    if (!OrWhenOutOfMemory(prompts(), false, [&image, chipSize] {
            image.assign(chipSize, 0);
            return true;
        }))
        return ExchangeResult::Failed(Step::Store, Failure::BufferUnavailable);
    IntoImage blocks(image, lineErrors);
    ExchangeResult read = ReadAll(chipName, chipSize, blocks);
    if (!read.ok())
        return read;
    if (!imageFile.WriteAt(0, image))
        return ExchangeResult::Failed(Step::Store, Failure::BufferUnavailable);
    return ExchangeResult::Passed();
}

ExchangeResult WriterEngine::ReadAll(const std::string& chipName, uint32_t chipSize, ReadAllBlocks& blocks)
{
    if (!IsWholeBlocks(chipSize))
        return ExchangeResult::Failed(Step::Store, Failure::BufferUnavailable);
    ProgressScope bar(progress(), true);
    bar.StartBar(chipSize / kReadBarUnit);

    ExchangeResult opened = OpenExchange(kOpReadAll);
    if (!opened.ok())
        return opened;
    ExchangeResult sent = SendPacket(chipName, "_ReadAll.kcs");
    if (!sent.ok())
        return sent;

    std::array<uint8_t, kBlockSize> block {};
    uint64_t accumulator = 0;
    int repeats = 0;
    int shortReadings = 0;
    for (uint32_t offset = 0; offset < chipSize;) {
        Received got = link_.Receive(block);
        const bool whole = got.status == LinkStatus::Ok;
        if (!whole && got.status != LinkStatus::Short)
            return Noted(ExchangeResult::FromLink(got.status, Step::Block, link_, offset));
        accumulator += kBlockPercent;
        if (accumulator > uint64_t { bar.steps() } * kReadScale)
            bar.Step("\n Reading " + std::to_string(uint64_t { bar.steps() } * kReadScale / chipSize) + " %");

        // Any byte but the block's last one makes the Writer send the block again. Of a block that
        // came short the last byte is known only once the Writer has sent the rest.
        bool confirm = false;
        if (whole) {
            confirm = blocks.Take(offset, block);
        } else {
            blocks.CameShort(offset);
            if (++shortReadings == kShortBlockReadings)
                return Noted(
                    { .step = Step::Block, .kind = Failure::CameShort, .address = offset, .received = got.count });
            got = HearOutRest(link_, block, got.count, std::min(link_.firstByteMs(), kHearOutLimitMs));
            if (got.status != LinkStatus::Ok)
                return Noted(ExchangeResult::FromLink(got.status, Step::Block, link_, offset));
        }
        const uint8_t last = block[got.count - 1];
        const uint8_t returned = confirm ? last : static_cast<uint8_t>(~last);
        ExchangeResult echoed = SendBytes(Step::Block, std::span(&returned, 1), offset);
        if (!echoed.ok())
            return echoed;
        uint8_t status = 0;
        ExchangeResult answered = ReceiveByte(Step::Block, status, offset);
        if (!answered.ok())
            return answered;
        bool movedOn = status == kStatusPassed;
        if (whole)
            blocks.Answered(offset, confirm, movedOn);
        if (movedOn && whole) {
            offset += kBlockSize;
            repeats = 0;
            shortReadings = 0;
        } else if (movedOn || (whole && ++repeats > kReadAllBlockRepeats)) {
            // Refused too often, or moved on from a block that came short, which stays unread.
            return { .step = Step::Block, .kind = Failure::WrongStatus, .address = offset, .reply = status };
        }
    }
    bar.HideNow();
    return ExchangeResult::Passed();
}

ExchangeResult WriterEngine::Transfer(const std::string& chipName, const ImageSource& image, uint32_t chipSize,
    int32_t configValue, uint32_t& writerSum, uint8_t autoOperations)
{
    ProgressScope bar(progress(), true);
    uint32_t lastBlock = (chipSize - 1u) / kBlockSize * kBlockSize;

    ExchangeResult opened = OpenExchange(kOpTransfer);
    if (!opened.ok())
        return opened;
    size_t count = 0;
    ExchangeResult loaded = LoadCommandFile(chipName, "_Transfer.kcs", count);
    if (!loaded.ok())
        return loaded;
    packet_[1] = static_cast<uint8_t>(configValue);
    ExchangeResult sent = SendBytes(Step::CommandPacket, std::span(packet_).first(count));
    if (!sent.ok())
        return sent;

    // The Writer erases its data flash meanwhile; nothing is exchanged.
    bar.StartBar(kTransferEraseSteps);
    for (int i = 0; i < kTransferEraseSteps; ++i) {
        bar.Step("Erasing Data Flash...");
        ExchangeResult paused = Pause(Step::CommandPacket, kTransferErasePauseMs);
        if (!paused.ok())
            return paused;
    }

    bar.StartBar(chipSize / kBlockSize + 1);
    uint32_t sum = 0;
    if (chipSize != 0) {
        ExchangeResult blocks = SendImageBlocks(*this, bar, chipName, image, lastBlock, chipSize, &sum);
        if (!blocks.ok())
            return blocks;
    }
    bar.HideNow();

    uint32_t reported = 0;
    ExchangeResult read = ReadSum(*this, autoOperations, reported);
    if (!read.ok())
        return read;
    writerSum = reported;
    return SendVerdict(*this, reported, sum);
}

} // namespace kvw
