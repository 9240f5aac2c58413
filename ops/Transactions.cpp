// The seven chip transactions of the Writer engine. Each clears the link, sends the operation
// code and waits for its echo, sends the chip's command packet, moves its data and judges the
// Writer's final status byte.

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "app/WriterEngine.h"
#include "doc/BufferFile.h"
#include "link/WriterCodes.h"
#include "platform/Clock.h"
#include "platform/OutOfMemory.h"
#include "platform/Progress.h"

namespace kvw {

namespace {

constexpr uint32_t kBlockSize = 512;

// Read all takes a refused block again; a Writer that never confirms one must not keep the
// program reading for ever.
constexpr int kMaxBlockRepeats = 16;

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
    }
    void Step(const std::string& text)
    {
        progress_.SetText(text);
        progress_.StepIt();
    }
    void HideNow()
    {
        if (shown_)
            progress_.Hide();
        shown_ = false;
    }

private:
    Progress& progress_;
    bool waitCursor_;
    bool shown_ = false;
};

std::string ProgrammingText(const std::string& chipName, uint32_t percent)
{
    return "\nDevice:" + chipName + ", \nProgramming " + std::to_string(percent) + " %";
}

// Loads the chip's packet into txBuffer; 0 means nothing may be sent.
int LoadPacket(WriterEngine& engine, const std::string& chipName, const char* suffix)
{
    int n = engine.LoadCommandFile(chipName + suffix, engine.link.txBuffer.data());
    if (n > 0)
        engine.link.byteCount = static_cast<uint32_t>(n);
    return n;
}

bool SendPacket(WriterEngine& engine, const std::string& chipName, const char* suffix)
{
    if (LoadPacket(engine, chipName, suffix) <= 0)
        return false;
    engine.link.Send();
    return true;
}

// The Writer's status byte, or nothing when it did not answer in time.
std::optional<uint8_t> AwaitStatus(WriterEngine& engine)
{
    engine.link.byteCount = 1;
    if (engine.link.Receive() != 1)
        return std::nullopt;
    return engine.link.rxBuffer[0];
}

bool AwaitPassed(WriterEngine& engine)
{
    return AwaitStatus(engine) == kStatusPassed;
}

// The Writer's 24-bit sum, most significant byte first, with one poll byte before the second
// and before the third.
std::optional<uint32_t> ReadSum(WriterEngine& engine, uint8_t pollByte)
{
    SerialLink& link = engine.link;
    uint32_t sum = 0;
    link.txBuffer[0] = pollByte;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            link.rxBuffer[0] = 0;
            link.byteCount = 1;
            link.Send();
        }
        link.byteCount = 1;
        if (link.Receive() != 1)
            return std::nullopt;
        sum = sum << 8 | link.rxBuffer[0];
        engine.clock().Sleep(1);
    }
    return sum;
}

uint8_t Verdict(WriterEngine& engine, uint32_t writerSum, uint32_t expected)
{
    bool equal = writerSum == (expected & 0xFFFFFFu);
    engine.link.txBuffer[0] = equal ? kVerdictEqual : kVerdictDiffer;
    engine.link.byteCount = 1;
    engine.link.Send();
    return equal ? 1 : 0;
}

// One 512-byte block of the image from address a; bytes the file does not have go out as 0xFF.
void FillBlockFromImage(WriterEngine& engine, const BufferFile& imageFile, uint32_t address)
{
    auto block = std::span<uint8_t>(engine.link.txBuffer.data(), kBlockSize);
    std::fill(block.begin(), block.end(), uint8_t { 0xFF });
    imageFile.ReadAt(address, block);
}

} // namespace

uint8_t WriterEngine::Erase(const std::string& chipName)
{
    if (!OpenExchange(kOpErase))
        return 0;
    link.Purge();
    if (!SendPacket(*this, chipName, "_Erase.kcs"))
        return 0;
    auto status = AwaitStatus(*this);
    if (status == kStatusPassed)
        return 1;
    // A Writer may first report that erasing has begun, then the result.
    if (status == kStatusBusy && AwaitPassed(*this))
        return 1;
    return 0;
}

uint8_t WriterEngine::BlankCheck(const std::string& chipName)
{
    if (!OpenExchange(kOpBlankCheck) || !SendPacket(*this, chipName, "_Blank.kcs"))
        return 0;
    return AwaitPassed(*this) ? 1 : 0;
}

uint8_t WriterEngine::Lock(const std::string& chipName)
{
    if (!OpenExchange(kOpLock) || !SendPacket(*this, chipName, "_Lock.kcs"))
        return 0;
    return AwaitPassed(*this) ? 1 : 0;
}

uint8_t WriterEngine::Program(const std::string& chipName, BufferFile& imageFile, uint32_t chipSize,
    int32_t configValue, uint32_t /*startAddress*/, uint32_t endAddress)
{
    uint32_t lastBlock = std::min(endAddress, chipSize - 1u) / kBlockSize * kBlockSize;
    uint32_t lastByte = lastBlock + kBlockSize - 1;

    ProgressScope bar(progress(), false);
    bar.StartBar(lastBlock / kBlockSize + 1);
    blockCounter = 0;

    if (!OpenExchange(kOpProgram) || LoadPacket(*this, chipName, "_Program.kcs") <= 0)
        return 0;
    link.txBuffer[1] = static_cast<uint8_t>(configValue);
    link.txBuffer[2] = link.txBuffer[3] = link.txBuffer[4] = 0;
    link.txBuffer[5] = static_cast<uint8_t>(lastByte >> 16);
    link.txBuffer[6] = static_cast<uint8_t>(lastByte >> 8);
    link.txBuffer[7] = static_cast<uint8_t>(lastByte);
    link.Send();
    clock().Sleep(50);

    for (uint64_t a = 0; a <= lastBlock; a += kBlockSize) {
        // A single block would divide by zero; it is the whole job, so it shows 100.
        uint32_t percent = lastBlock == 0 ? 100 : static_cast<uint32_t>(uint64_t { blockCounter } * 51200 / lastBlock);
        bar.Step(ProgrammingText(chipName, percent));
        ++blockCounter;
        FillBlockFromImage(*this, imageFile, static_cast<uint32_t>(a));
        link.byteCount = kBlockSize;
        link.Send();
    }
    bar.HideNow();
    return AwaitPassed(*this) ? 1 : 0;
}

uint8_t WriterEngine::Verify(const std::string& chipName, uint32_t expectedSum, uint32_t& writerSum)
{
    if (!OpenExchange(kOpVerify) || !SendPacket(*this, chipName, "_Verify.kcs"))
        return 0;
    clock().Sleep(100);
    // The poll byte is whatever the packet left in txBuffer[0].
    auto sum = ReadSum(*this, link.txBuffer[0]);
    if (!sum)
        return 0;
    writerSum = *sum;
    return Verdict(*this, *sum, expectedSum);
}

uint8_t WriterEngine::ReadAll(const std::string& chipName, BufferFile& imageFile, uint32_t chipSize)
{
    // Blocks are stored whole, so only a positive multiple of the block size fits dataBlock.
    if (chipSize == 0 || chipSize % kBlockSize != 0)
        return 0;

    bool allocated = OrWhenOutOfMemory(prompts(), false, [this, chipSize] {
        dataBlock.assign(chipSize, 0);
        dataBlockSize = chipSize;
        return true;
    });
    if (!allocated) {
        dataBlock = {};
        dataBlockSize = 0;
        return 0;
    }
    ProgressScope bar(progress(), true);
    bar.StartBar(chipSize / 655);
    blockCounter = 0;

    if (!OpenExchange(kOpReadAll) || !SendPacket(*this, chipName, "_ReadAll.kcs"))
        return 0;

    uint64_t accumulator = 0;
    int repeats = 0;
    for (uint32_t offset = 0; offset < chipSize;) {
        link.byteCount = kBlockSize;
        if (link.Receive() != 1)
            return 0;
        accumulator += 51200;
        if (accumulator > uint64_t { blockCounter } * 65536) {
            bar.Step("\n Reading " + std::to_string(uint64_t { blockCounter } * 65536 / chipSize) + " %");
            ++blockCounter;
        }
        std::copy_n(link.rxBuffer.begin(), kBlockSize, dataBlock.begin() + offset);

        link.txBuffer[0] = link.rxBuffer[kBlockSize - 1];
        link.byteCount = 1;
        link.Send();
        if (link.Receive() != 1)
            return 0;
        if (link.rxBuffer[0] == kStatusPassed) {
            offset += kBlockSize;
            repeats = 0;
        } else if (++repeats > kMaxBlockRepeats) {
            return 0;
        }
    }
    bar.HideNow();
    return imageFile.WriteAt(0, dataBlock) ? 1 : 0;
}

uint8_t WriterEngine::Transfer(const std::string& chipName, BufferFile& imageFile, uint32_t chipSize,
    int32_t configValue, uint32_t /*expectedSum*/, uint32_t& writerSum, uint8_t autoOperations)
{
    ProgressScope bar(progress(), true);
    uint32_t lastBlock = (chipSize - 1u) / kBlockSize * kBlockSize;

    if (!OpenExchange(kOpTransfer) || LoadPacket(*this, chipName, "_Transfer.kcs") <= 0)
        return 0;
    link.txBuffer[1] = static_cast<uint8_t>(configValue);
    link.Send();

    // The Writer erases its data flash meanwhile; nothing is exchanged.
    bar.StartBar(5);
    blockCounter = 0;
    for (int i = 0; i < 5; ++i) {
        bar.Step("Erasing Data Flash...");
        ++blockCounter;
        clock().Sleep(400);
    }

    bar.StartBar(chipSize / kBlockSize + 1);
    blockCounter = 0;
    uint32_t sum = 0;
    if (chipSize != 0) {
        for (uint64_t a = 0; a <= lastBlock; a += kBlockSize) {
            bar.Step(ProgrammingText(chipName, static_cast<uint32_t>(uint64_t { blockCounter } * 51200 / chipSize)));
            ++blockCounter;
            FillBlockFromImage(*this, imageFile, static_cast<uint32_t>(a));
            link.byteCount = kBlockSize;
            link.Send();
            for (uint32_t i = 0; i < kBlockSize; ++i)
                sum += link.txBuffer[i];
        }
    }
    bar.HideNow();

    auto reported = ReadSum(*this, autoOperations);
    if (!reported)
        return 0;
    writerSum = *reported;
    return Verdict(*this, *reported, sum);
}

} // namespace kvw
