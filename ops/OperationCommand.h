#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "doc/TextSegment.h"

namespace kvw {

class SysDoc;
class WriterEngine;
struct CompareRecord;

enum class Operation { Erase, BlankCheck, Security, Program, Verify, Transfer, Read };

// What an operation command works on: the document, the engine, the application's record of
// the last outcome, and the frame's repaint.
struct OperationContext {
    SysDoc& doc;
    WriterEngine& engine;
    int32_t& lastOperationPassed;
    std::function<void()> updateWindow = [] {};
    CompareRecord* compare = nullptr; // where a compare in the auto run leaves its result
    // Told of every operation that was tried: passed or not, and its result line with the reason.
    std::function<void(Operation, bool passed, const TextSegment& resultLine)> onResult = {};
    // Told as each command begins on the chip: "program", "compare".
    std::function<void(const std::string& step)> onStart = {};
};

enum class CommandOutcome {
    Passed,
    Failed,
    Cancelled, // failed because the user asked to stop
    Skipped, // the chip guard: nothing logged, nothing sent
    NoFile, // refused for want of a loaded file
};

// Runs one chip operation as a command: start line, transaction, PASS or FAIL line.
CommandOutcome RunOperationCommand(Operation operation, OperationContext& context);

// The one chip the program, verify, transfer and read commands leave alone.
bool IsSkippedChip(const std::string& deviceName);

} // namespace kvw
