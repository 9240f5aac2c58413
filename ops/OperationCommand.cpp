#include "ops/OperationCommand.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "document/SysDoc.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

// What an operation takes from the buffer image: nothing, its sum, or the image at the chip's size.
enum class BufferUse { None, Sum, Image };

struct CommandLines {
    Operation operation;
    BufferUse buffer;
    bool chipGuard;
    bool fileCheck;
    bool repaints; // UpdateWindow after the start and result lines
    const char* startLine;
    const char* passLine; // "%x" takes the Writer's sum where present
    const char* failLine;
};

constexpr CommandLines kLines[] = {
    { Operation::Erase, BufferUse::None, false, false, false, "ERASE...", "Chip Erase =>PASS", "Chip Erase =>FAIL" },
    { Operation::BlankCheck, BufferUse::None, false, false, true, "BLANK CHECK...", "Blank Check =>PASS",
        "Blank Check =>FAIL" },
    { Operation::Security, BufferUse::None, false, false, true, "SECURITY...", "Security (All bits are zero) =>PASS",
        "Security =>FAIL" },
    { Operation::Program, BufferUse::Image, true, true, true, "PROGRAM...", "Program =>PASS", "Program =>FAIL" },
    { Operation::Verify, BufferUse::Sum, true, false, true, "VERIFY...", "Verify =>PASS, Sum: %x H",
        "Verify =>FAIL, Sum: %x H" },
    { Operation::Transfer, BufferUse::Image, true, true, true, "TRANSFER...", "Transmit Data to MCU =>PASS",
        "Transmit Data =>FAIL, Sum: %x H" },
    { Operation::Read, BufferUse::Image, true, false, true, "Read Flash...", "Read Flash =>PASS", "Read Flash=>FAIL" },
};

// The record keeps these words as the reason of a program or transfer without a file.
constexpr const char* kNoFileLine = "The target file isn't opened.";

const CommandLines& LinesOf(Operation operation)
{
    return *std::find_if(std::begin(kLines), std::end(kLines),
        [operation](const CommandLines& lines) { return lines.operation == operation; });
}

std::string WithSum(const char* format, uint32_t sum)
{
    char line[64];
    std::snprintf(line, sizeof line, format, sum);
    return line;
}

// A copy that does not hold the buffer image has only 0xFF to send, and a chip size the Writer
// cannot address would be allocated and sent as it stands: both end the command before any byte.
bool BufferReady(BufferUse use, const SysDoc& doc)
{
    switch (use) {
    case BufferUse::None:
        return true;
    case BufferUse::Sum:
        return doc.CheckBufferHeld();
    case BufferUse::Image:
        return doc.CheckBufferImage();
    }
    return false;
}

// writerSum: the sum the Writer reported; lineErrors: the blocks a read had to read again.
ExchangeResult RunTransaction(
    Operation operation, OperationContext& context, uint32_t& writerSum, std::vector<uint32_t>& lineErrors)
{
    SysDoc& doc = context.doc;
    WriterEngine& engine = context.engine;
    std::string chip = doc.settings->deviceName;
    switch (operation) {
    case Operation::Erase:
        return engine.Erase(chip);
    case Operation::BlankCheck:
        return engine.BlankCheck(chip);
    case Operation::Security:
        return engine.Lock(chip);
    case Operation::Program:
        return engine.Program(
            chip, doc.image(), doc.settings->deviceSize, doc.settings->deviceFuseSize, doc.settings->bufferEndAddress);
    case Operation::Verify:
        return engine.Verify(chip, doc.settings->bufferSum + engine.sentOverlay().sumDelta, writerSum);
    case Operation::Transfer:
        return engine.Transfer(chip, doc.image(), doc.settings->deviceSize, doc.settings->deviceFuseSize, writerSum,
            static_cast<uint8_t>(doc.settings->autoFunction));
    case Operation::Read:
        return doc.buffer.Change(
            [&](BufferFile& file) { return engine.ReadAll(chip, file, doc.settings->deviceSize, lineErrors); });
    }
    return ExchangeResult::Passed();
}

// The listener hears of the outcome once its line is logged.
Outcome Told(OperationContext& context, Operation operation, Outcome outcome)
{
    if (context.onResult)
        context.onResult(operation, outcome);
    return outcome;
}

} // namespace

bool IsSkippedChip(const std::string& deviceName)
{
    return deviceName == "TQ60731";
}

Outcome SkippedChipOutcome()
{
    return Outcome::Failed(Cause::SkippedChip, "the commands leave this chip alone");
}

bool DidNotRun(const Outcome& outcome)
{
    return outcome.cause == Cause::SkippedChip || outcome.cause == Cause::NoFile;
}

void LogLineErrors(SysDoc& doc, const std::vector<uint32_t>& blocks)
{
    for (uint32_t block : blocks)
        doc.log.Add("line error in block " + Hex(block) + ", read again");
}

Outcome RunOperationCommand(Operation operation, OperationContext& context)
{
    const CommandLines& lines = LinesOf(operation);
    SysDoc& doc = context.doc;
    if (lines.chipGuard && IsSkippedChip(doc.settings->deviceName))
        return SkippedChipOutcome();

    if (context.onStart)
        context.onStart(operation);
    doc.log.Add(lines.startLine);
    if (lines.repaints)
        context.updateWindow();

    if (!BufferReady(lines.buffer, doc)) {
        Outcome outcome = Outcome::Of(ExchangeResult::Failed(Step::None, Failure::BufferUnavailable));
        outcome.line = WithSum(lines.failLine, 0);
        doc.log.Add(outcome.line, Reason(outcome));
        context.updateWindow();
        return Told(context, operation, outcome);
    }

    if (lines.fileCheck && doc.settings->bufferSize == 0) {
        doc.log.Add(kNoFileLine);
        context.updateWindow();
        Outcome outcome = Outcome::Failed(Cause::NoFile, kNoFileLine);
        outcome.line = kNoFileLine;
        return Told(context, operation, outcome);
    }

    uint32_t writerSum = 0;
    std::vector<uint32_t> lineErrors;
    Outcome outcome = Outcome::Of(RunTransaction(operation, context, writerSum, lineErrors));
    LogLineErrors(doc, lineErrors);
    // A read has put the new checksum in the settings before its result line appears.
    outcome.line = WithSum(outcome.passed() ? lines.passLine : lines.failLine, writerSum);
    doc.log.Add(outcome.line, Reason(outcome));
    if (lines.repaints)
        context.updateWindow();
    return Told(context, operation, outcome);
}

} // namespace kvw
