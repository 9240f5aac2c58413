#include "ops/OperationCommand.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "app/WriterEngine.h"
#include "doc/SysDoc.h"

namespace kvw {

namespace {

constexpr const char* kNoFileLine = "The target file isn't opened.";

struct CommandLines {
    Operation operation;
    bool chipGuard;
    bool fileCheck;
    bool recordsOutcome; // writes lastOperationPassed
    bool repaints; // UpdateWindow after the start and result lines
    const char* startLine;
    const char* passLine; // "%x" takes the Writer's sum where present
    const char* failLine;
};

constexpr CommandLines kLines[] = {
    { Operation::Erase, false, false, true, false, "ERASE...", "Chip Erase =>PASS", "Chip Erase =>FAIL" },
    { Operation::BlankCheck, false, false, true, true, "BLANK CHECK...", "Blank Check =>PASS", "Blank Check =>FAIL" },
    { Operation::Security, false, false, true, true, "SECURITY...", "Security (All bits are zero) =>PASS",
        "Security =>FAIL" },
    { Operation::Program, true, true, true, true, "PROGRAM...", "Program =>PASS", "Program =>FAIL" },
    { Operation::Verify, true, false, true, true, "VERIFY...", "Verify =>PASS, Sum: %x H", "Verify =>FAIL, Sum: %x H" },
    { Operation::Transfer, true, true, false, true, "TRANSFER...", "Transmit Data to MCU =>PASS",
        "Transmit Data =>FAIL, Sum: %x H" },
    { Operation::Read, true, false, false, true, "Read Flash...", "Read Flash =>PASS", "Read Flash=>FAIL" },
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

uint8_t RunTransaction(Operation operation, OperationContext& context, uint32_t& writerSum)
{
    SysDoc& doc = context.doc;
    WriterEngine& engine = context.engine;
    std::string chip = doc.deviceName;
    switch (operation) {
    case Operation::Erase:
        return engine.Erase(chip);
    case Operation::BlankCheck:
        return engine.BlankCheck(chip);
    case Operation::Security:
        return engine.Lock(chip);
    case Operation::Program:
        return engine.Program(
            chip, doc.bufferFile, doc.deviceSize, doc.deviceFuseSize, doc.bufferStartAddress, doc.bufferEndAddress);
    case Operation::Verify:
        return engine.Verify(chip, doc.bufferSum + engine.sentOverlay.sumDelta, writerSum);
    case Operation::Transfer:
        return engine.Transfer(chip, doc.bufferFile, doc.deviceSize, doc.deviceFuseSize, doc.bufferSum, writerSum,
            static_cast<uint8_t>(doc.autoFunction));
    case Operation::Read:
        return engine.ReadAll(chip, doc.bufferFile, doc.deviceSize);
    }
    return 0;
}

void Tell(OperationContext& context, Operation operation, bool passed, const std::string& resultLine)
{
    if (context.onResult)
        context.onResult(operation, passed, resultLine);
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
    if (lines.chipGuard && IsSkippedChip(doc.deviceName))
        return CommandOutcome::Skipped;

    doc.AddLogLine(lines.startLine);
    if (lines.repaints)
        context.updateWindow();

    if (lines.fileCheck && doc.bufferSize == 0) {
        doc.AddLogLine(kNoFileLine);
        context.updateWindow();
        Tell(context, operation, false, kNoFileLine);
        return CommandOutcome::NoFile;
    }

    uint32_t writerSum = 0;
    bool passed = RunTransaction(operation, context, writerSum) == 1;
    if (lines.recordsOutcome)
        context.lastOperationPassed = passed ? 1 : 0;

    std::string result = WithSum(passed ? lines.passLine : lines.failLine, writerSum);
    if (operation == Operation::Read) {
        // The result line and the new checksum appear together.
        doc.logList.emplace_back(result);
        doc.bufferSum = doc.ComputeBufferSum();
        doc.SetModifiedFlag(true);
        doc.UpdateAllViews();
    } else {
        doc.AddLogLine(result);
    }
    if (lines.repaints)
        context.updateWindow();
    Tell(context, operation, passed, result);
    return passed ? CommandOutcome::Passed : CommandOutcome::Failed;
}

} // namespace kvw
