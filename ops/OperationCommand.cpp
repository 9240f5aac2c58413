#include "ops/OperationCommand.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "doc/SysDoc.h"
#include "ops/OperationNames.h"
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
    bool recordsOutcome; // writes lastOperationPassed
    bool repaints; // UpdateWindow after the start and result lines
    const char* startLine;
    const char* passLine; // "%x" takes the Writer's sum where present
    const char* failLine;
};

constexpr CommandLines kLines[] = {
    { Operation::Erase, BufferUse::None, false, false, true, false, "ERASE...", "Chip Erase =>PASS",
        "Chip Erase =>FAIL" },
    { Operation::BlankCheck, BufferUse::None, false, false, true, true, "BLANK CHECK...", "Blank Check =>PASS",
        "Blank Check =>FAIL" },
    { Operation::Security, BufferUse::None, false, false, true, true, "SECURITY...",
        "Security (All bits are zero) =>PASS", "Security =>FAIL" },
    { Operation::Program, BufferUse::Image, true, true, true, true, "PROGRAM...", "Program =>PASS", "Program =>FAIL" },
    { Operation::Verify, BufferUse::Sum, true, false, true, true, "VERIFY...", "Verify =>PASS, Sum: %x H",
        "Verify =>FAIL, Sum: %x H" },
    { Operation::Transfer, BufferUse::Image, true, true, false, true, "TRANSFER...", "Transmit Data to MCU =>PASS",
        "Transmit Data =>FAIL, Sum: %x H" },
    { Operation::Read, BufferUse::Image, true, false, false, true, "Read Flash...", "Read Flash =>PASS",
        "Read Flash=>FAIL" },
};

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

ExchangeResult RunTransaction(Operation operation, OperationContext& context, uint32_t& writerSum)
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
            [&](BufferFile& file) { return engine.ReadAll(chip, file, doc.settings->deviceSize); });
    }
    return ExchangeResult::Passed();
}

// The listener hears of the result with the line just logged.
void Tell(OperationContext& context, Operation operation, bool passed)
{
    if (context.onResult)
        context.onResult(operation, passed, context.doc.log.Lines().back());
}

} // namespace

bool IsSkippedChip(const std::string& deviceName)
{
    return deviceName == "TQ60731";
}

CommandOutcome RunOperationCommand(Operation operation, OperationContext& context)
{
    const CommandLines& lines = LinesOf(operation);
    SysDoc& doc = context.doc;
    if (lines.chipGuard && IsSkippedChip(doc.settings->deviceName))
        return CommandOutcome::Skipped;

    if (context.onStart)
        context.onStart(OperationName(operation));
    doc.log.Add(lines.startLine);
    if (lines.repaints)
        context.updateWindow();

    if (!BufferReady(lines.buffer, doc)) {
        if (lines.recordsOutcome)
            context.lastOperationPassed = 0;
        doc.log.Add(WithSum(lines.failLine, 0), Reason(ExchangeResult::Failed(Step::None, Failure::BufferUnavailable)));
        context.updateWindow();
        Tell(context, operation, false);
        return CommandOutcome::Failed;
    }

    if (lines.fileCheck && doc.settings->bufferSize == 0) {
        doc.log.Add("The target file isn't opened.");
        context.updateWindow();
        Tell(context, operation, false);
        return CommandOutcome::NoFile;
    }

    uint32_t writerSum = 0;
    ExchangeResult exchange = RunTransaction(operation, context, writerSum);
    bool passed = exchange.ok();
    if (lines.recordsOutcome)
        context.lastOperationPassed = passed ? 1 : 0;

    std::string result = WithSum(passed ? lines.passLine : lines.failLine, writerSum);
    // A read has put the new checksum in the settings before its result line appears.
    doc.log.Add(result, Reason(exchange));
    if (lines.repaints)
        context.updateWindow();
    Tell(context, operation, passed);
    if (exchange.cancelled())
        return CommandOutcome::Cancelled;
    return passed ? CommandOutcome::Passed : CommandOutcome::Failed;
}

} // namespace kvw
