#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ops/Outcome.h"

namespace kvw {

class SysDoc;
class WriterEngine;
struct CompareRecord;

enum class Operation { Erase, BlankCheck, Security, Program, Verify, Transfer, Read };

// What an operation command works on: the document, the engine and the frame's repaint.
struct OperationContext {
    SysDoc& doc;
    WriterEngine& engine;
    std::function<void()> updateWindow = [] {};
    CompareRecord* compare = nullptr; // where a compare in the auto run leaves its result
    // Told of every operation and compare that was tried, with its outcome: its operation, or
    // none for a compare.
    std::function<void(std::optional<Operation>, const Outcome&)> onResult = {};
    // Told as each command begins on the chip: its operation, or none for a compare.
    std::function<void(std::optional<Operation>)> onStart = {};
};

// Runs one chip operation as a command: start line, transaction, PASS or FAIL line. The chip
// guard fails it with Cause::SkippedChip before anything is logged or sent.
Outcome RunOperationCommand(Operation operation, OperationContext& context);

// What the chip guard answers for the one chip it leaves alone.
Outcome SkippedChipOutcome();

// The chip guard and a missing file stop a command before it runs: an auto run goes on past it.
bool DidNotRun(const Outcome& outcome);

// The one chip the program, verify, transfer and read commands leave alone.
bool IsSkippedChip(const std::string& deviceName);

// A log line for each block that changed or came short on the line and was read again.
void LogLineErrors(SysDoc& doc, const std::vector<uint32_t>& blocks);

} // namespace kvw
