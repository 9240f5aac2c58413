#include "ops/CompareCommand.h"

#include <algorithm>
#include <string>

#include "document/SysDoc.h"
#include "ops/DifferenceList.h"
#include "ops/TwoReads.h"
#include "platform/OutOfMemory.h"
#include "session/WriterEngine.h"

namespace kvw {

namespace {

// The result of the read that failed, with which one it was; a pass when both came through.
struct ReadOutcome {
    ExchangeResult result;
    const char* read = "";
};

ReadOutcome ReadTwice(WriterEngine& engine, const std::string& chipName, uint32_t chipSize, TwoReads& reads)
{
    for (const char* read : { "first", "second" }) {
        ExchangeResult result = engine.ReadAll(chipName, chipSize, reads);
        if (!result.ok())
            return { result, read };
        reads.StartSecondRead();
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
    return count + ", the first at " + Hex(differences.first.front().address);
}

// The chip as the program command leaves it: bytes that the file lacks go out as 0xFF, and what
// the engine lays over the image (a serial number) goes too. Bytes left out of the comparison
// are taken as the chip holds them.
std::vector<uint8_t> ExpectedImage(const OperationContext& context, const std::vector<uint8_t>& chip)
{
    const SysDoc& doc = context.doc;
    std::vector<uint8_t> expected(doc.settings->deviceSize, 0xFF);
    doc.image().ReadAt(0, expected);
    context.engine.sentOverlay().ApplyTo(expected, 0);
    const ImageRange& left = context.engine.uncompared();
    for (uint64_t at = left.address;
         at < uint64_t { left.address } + left.size && at < std::min(chip.size(), expected.size()); ++at)
        expected[at] = chip[at];
    return expected;
}

// How a compare ended, with the lines after its result line.
struct Judgement {
    Outcome outcome;
    std::vector<std::string> linesAfter;
};

Judgement Judge(const OperationContext& context, const TwoReads& reads)
{
    if (auto unsettled = reads.unsettledBlocks(); !unsettled.empty())
        return { Outcome::Failed(Cause::Unsettled, UnsettledReason(unsettled)) };
    DifferenceList differences = ListDifferences(ExpectedImage(context, reads.chip()), reads.chip());
    if (differences.count == 0)
        return {};
    return { Outcome::Failed(Cause::Differs, DifferReason(differences)), DifferenceLines(differences) };
}

Judgement ReadAndJudge(OperationContext& context, CompareRecord& record)
{
    SysDoc& doc = context.doc;
    TwoReads reads(doc.settings->deviceSize);
    ReadOutcome outcome = ReadTwice(context.engine, doc.settings->deviceName, doc.settings->deviceSize, reads);
    LogLineErrors(doc, reads.lineErrorBlocks());
    if (!outcome.result.ok())
        return { Outcome::Of(outcome.result, std::string("in the ") + outcome.read + " read") };
    record.chipImage = reads.chip();
    return Judge(context, reads);
}

} // namespace

Outcome RunCompareCommand(OperationContext& context, CompareRecord& record)
{
    SysDoc& doc = context.doc;
    if (IsSkippedChip(doc.settings->deviceName))
        return SkippedChipOutcome();
    if (context.onStart)
        context.onStart(std::nullopt);
    doc.log.Add("COMPARE...");
    context.updateWindow();

    record = {};
    Judgement verdict;
    if (!doc.CheckBufferImage()) {
        verdict.outcome = Outcome::Of(ExchangeResult::Failed(Step::None, Failure::BufferUnavailable));
    } else if (!OrWhenOutOfMemory(context.engine.prompts(), false, [&] {
                   verdict = ReadAndJudge(context, record);
                   return true;
               })) {
        record = {};
        verdict = { Outcome::Failed(Cause::OutOfMemory, "not enough memory for the chip's image") };
    }
    // The result line and its differing bytes appear together, so its reason stays in sight.
    verdict.outcome.line = verdict.outcome.passed() ? "Compare =>PASS" : "Compare =>FAIL";
    std::vector<TextSegment> lines { TextSegment(verdict.outcome.line, Reason(verdict.outcome)) };
    for (const std::string& line : verdict.linesAfter)
        lines.emplace_back(line);
    doc.log.Add(std::move(lines));
    context.updateWindow();
    if (context.onResult)
        context.onResult(std::nullopt, verdict.outcome);
    return verdict.outcome;
}

} // namespace kvw
