#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/CommandTable.h"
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

    std::string firmwareVersionText;
    std::string firmwareVersion; // "3.7" once a handshake was accepted
    WriterReach reach = WriterReach::NotConnected; // updated by every connection and command
    CompareRecord lastCompare; // the chip's image as the last compare read it

    // Open the document's port, ask the Writer for its version and tell the user.
    ConnectOutcome ConnectAtStartup() { return Connect(ConnectPath::Startup); }
    ConnectOutcome OnConnect() { return Connect(ConnectPath::Menu); }

    Outcome OnEraseMcu() { return RunOperation(Operation::Erase); }
    Outcome OnCheckMcuClear() { return RunOperation(Operation::BlankCheck); }
    Outcome OnProtectMcuCode() { return RunOperation(Operation::Security); }
    Outcome OnProgramMcu() { return RunOperation(Operation::Program); }
    Outcome OnCheckMcuData() { return RunOperation(Operation::Verify); }
    Outcome OnSendCodeToWriter() { return RunOperation(Operation::Transfer); }
    Outcome OnReadMcu() { return RunOperation(Operation::Read); }
    Outcome RunOperation(Operation operation);
    Outcome OnCompareMcu();

    // Takes what the exchanges since the last connection or note heard of the Writer into reach.
    void NoteWriterHeard();
    // The firmware version and the reach; the port and the activity are the window's to tell.
    WriterStatus Status() const { return { .firmwareVersion = firmwareVersion, .reach = reach }; }

    Outcome OnAutoRunFunctions();

    // Runs a command of the table; argument is what follows its name (save's file).
    Outcome Run(const CommandRow& command, const std::string& argument = {});

    // Told of every chip operation and compare tried, alone or in an auto run: its operation,
    // or none for a compare.
    std::function<void(std::optional<Operation>, const Outcome&)> onOperationResult;
    // Told as every chip operation or compare begins, alone or in an auto run: "program", "compare".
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
