#include "ops/CompareCommand.h"

#include <cstdio>

#include "app/WriterEngine.h"
#include "doc/SysDoc.h"
#include "ops/DifferenceList.h"
#include "ops/TwoReads.h"
#include "platform/OutOfMemory.h"

namespace kvw {

namespace {

std::string Hex(uint32_t value, const char* format = "0x%04X")
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Why a read did not come through; empty when both did.
std::string ReadTwice(WriterEngine& engine, const std::string& chipName, uint32_t chipSize, TwoReads& reads)
{
    for (const char* read : { "first", "second" }) {
        if (engine.ReadAll(chipName, chipSize, reads) == 1) {
            reads.StartSecondRead();
            continue;
        }
        if (!reads.anyTaken())
            return std::string("the Writer sent no block of the ") + read + " read";
        return std::string("the ") + read + " read broke off at block " + Hex(reads.lastOffset());
    }
    return {};
}

std::string UnsettledReason(const std::vector<uint32_t>& blocks)
{
    std::string reason = "no two readings of block " + Hex(blocks.front()) + " agreed";
    if (blocks.size() > 1)
        reason += " (nor of " + std::to_string(blocks.size() - 1) + " more blocks)";
    return reason;
}

std::string DifferReason(const DifferenceList& differences)
{
    std::string count = differences.count == 1 ? "1 byte differs" : std::to_string(differences.count) + " bytes differ";
    return count + ", the first at " + Hex(differences.first.front().address, "%05XH");
}

// The buffer as the program command sends it: bytes that the file lacks go out as 0xFF.
std::vector<uint8_t> BufferImage(const SysDoc& doc)
{
    std::vector<uint8_t> buffer(doc.deviceSize, 0xFF);
    doc.bufferFile.ReadAt(0, buffer);
    return buffer;
}

// The reason of a FAIL with the lines that follow it; an empty reason is a PASS.
std::string Judge(const SysDoc& doc, const TwoReads& reads, std::vector<std::string>& linesAfter)
{
    if (auto unsettled = reads.unsettledBlocks(); !unsettled.empty())
        return UnsettledReason(unsettled);
    DifferenceList differences = ListDifferences(BufferImage(doc), reads.chip());
    if (differences.count == 0)
        return {};
    linesAfter = DifferenceLines(differences);
    return DifferReason(differences);
}

// Reads and compares; the reason of a FAIL goes to the record, the lines after it to linesAfter.
void ReadAndJudge(OperationContext& context, CompareRecord& record, std::vector<std::string>& linesAfter)
{
    SysDoc& doc = context.doc;
    TwoReads reads(doc.deviceSize);
    record.reason = ReadTwice(context.engine, doc.deviceName, doc.deviceSize, reads);
    for (uint32_t block : reads.lineErrorBlocks())
        doc.AddLogLine("line error in block " + Hex(block) + ", read again");
    if (!record.reason.empty())
        return;
    record.chipImage = reads.chip();
    record.reason = Judge(doc, reads, linesAfter);
}

} // namespace

CommandOutcome RunCompareCommand(OperationContext& context, CompareRecord& record)
{
    SysDoc& doc = context.doc;
    if (IsSkippedChip(doc.deviceName))
        return CommandOutcome::Skipped;
    doc.AddLogLine("COMPARE...");
    context.updateWindow();

    record = {};
    std::vector<std::string> linesAfter;
    if (!doc.CheckBufferImage()) {
        record.reason = "the buffer image is not available to this copy";
    } else if (!OrWhenOutOfMemory(context.engine.prompts(), false, [&] {
                   ReadAndJudge(context, record, linesAfter);
                   return true;
               })) {
        record = { {}, "not enough memory for the chip's image" };
    }
    bool passed = record.reason.empty();
    context.lastOperationPassed = passed ? 1 : 0;
    doc.AddLogLine(passed ? "Compare =>PASS" : "Compare =>FAIL");
    for (const std::string& line : linesAfter)
        doc.AddLogLine(line);
    context.updateWindow();
    return passed ? CommandOutcome::Passed : CommandOutcome::Failed;
}

} // namespace kvw
