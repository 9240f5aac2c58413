#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/ConnectDecision.h"
#include "app/WriterStatus.h"
#include "ops/CompareCommand.h"
#include "ops/OperationCommand.h"

namespace kvw {

class AppShell;
class Clock;
class Prompts;
class SysDoc;
class WriterEngine;

// The application's commands, without any window: the GUI's buttons and the command line both
// call these.
class WriterApp {
public:
    WriterApp(SysDoc& doc, WriterEngine& engine, Clock& clock, Prompts& prompts, AppShell& shell);

    int32_t lastOperationPassed = 0;
    std::string firmwareVersionText;
    std::string firmwareVersion; // "3.7" once a handshake was accepted
    WriterReach reach = WriterReach::NotConnected; // updated by every connection and command
    CompareRecord lastCompare; // the chip's image as the last compare read it

    // Open the document's port, ask the Writer for its version and tell the user.
    ConnectOutcome ConnectAtStartup() { return Connect(ConnectPath::Startup); }
    ConnectOutcome OnConnect() { return Connect(ConnectPath::Menu); }

    CommandOutcome OnEraseMcu() { return RunOperation(Operation::Erase); }
    CommandOutcome OnCheckMcuClear() { return RunOperation(Operation::BlankCheck); }
    CommandOutcome OnProtectMcuCode() { return RunOperation(Operation::Security); }
    CommandOutcome OnProgramMcu() { return RunOperation(Operation::Program); }
    CommandOutcome OnCheckMcuData() { return RunOperation(Operation::Verify); }
    CommandOutcome OnSendCodeToWriter() { return RunOperation(Operation::Transfer); }
    CommandOutcome OnReadMcu() { return RunOperation(Operation::Read); }
    CommandOutcome RunOperation(Operation operation);
    CommandOutcome OnCompareMcu();

    // Takes what the exchanges since the last connection or note heard of the Writer into reach.
    void NoteWriterHeard();
    // The firmware version and the reach; the port and the activity are the window's to tell.
    WriterStatus Status() const { return { .firmwareVersion = firmwareVersion, .reach = reach }; }

    // True when the run counted as a pass.
    bool OnAutoRunFunctions();

    // Told of every chip operation tried, alone or in an auto run.
    std::function<void(Operation, bool passed, const TextSegment& resultLine)> onOperationResult;
    // Told as every chip operation or compare begins, alone or in an auto run.
    std::function<void(const std::string& step)> onOperationStart;

    SysDoc& doc() { return doc_; }
    WriterEngine& engine() { return engine_; }

private:
    ConnectOutcome Connect(ConnectPath path);
    OperationContext Context();

    SysDoc& doc_;
    WriterEngine& engine_;
    Clock& clock_;
    Prompts& prompts_;
    AppShell& shell_;
};

} // namespace kvw
