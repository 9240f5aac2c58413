#pragma once

#include <string>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "catalog/TargetSelection.h"
#include "cli/CliCommand.h"
#include "cli/HeadlessOptions.h"
#include "cli/JsonEvents.h"
#include "cli/LineWatch.h"
#include "cli/LogPrinter.h"
#include "cli/StderrPrompts.h"
#include "cli/TerminalProgress.h"
#include "document/SysDoc.h"
#include "gang/PortChoice.h"
#include "platform/SystemClock.h"
#include "session/WriterEngine.h"

namespace kvw::cli {

// How much a run tells besides its log lines.
struct RunStyle {
    bool quiet = false; // no advice, no progress
    int verbosity = 0; // 1: each burst on the line summarised on stderr; 2: with every byte
    std::string tracePath; // every byte on the line, in the simulated Writer's transcript form
    JsonEvents* json = nullptr; // --json: the log's lines and the commands' results as events
};

// The program's objects as a run without windows holds them: the document in the folder, the
// engine on the serial port, the application's commands, and the log printed as it grows.
class CliProgram {
public:
    CliProgram(const ProgramFolders& folders, CliContext& context, const RunStyle& style = {});
    CliProgram(const CliProgram&) = delete;
    CliProgram& operator=(const CliProgram&) = delete;

    // false when the trace file could not be created, after saying so.
    bool Ready() const { return ready_; }

    // Applies the options as the dialogs would; kExitOk when every one applied.
    int Apply(const HeadlessOptions& options);

    // The COM number of the record, or for a device path the COM number that opens it; a device
    // that none opens is opened in place of the recorded port's.
    void UsePort(const PortChoice& port);

    // Connects as start-up does: kExitOk when the Writer's answer was accepted, else
    // kExitPortUnavailable or kExitNoWriter after saying why.
    int ConnectAtStartup();

    // The connect command, its verdict and the firmware line on stdout: kExitOk when accepted,
    // kExitFailed when refused or unanswered, kExitPortUnavailable after saying why.
    int Connect();

    // Writes the record file as closing the window does, and tells when it could not.
    void Close();

    // With --json, the command's result as an event; the log tells it otherwise.
    void TellResult(
        const std::string& command, const Outcome& outcome, std::optional<uint64_t> serial, uint64_t durationMs);

    // The port as the user named it: the device path given, else the COM number.
    std::string PortLabel() const;

    SysDoc& doc() { return doc_; }
    WriterEngine& engine() { return engine_; }
    WriterApp& app() { return app_; }
    Prompts& prompts() { return prompts_; }
    Clock& clock() { return clock_; }

private:
    // -q withholds the adaptor-board advice.
    BoardAdvice Advice() const;
    // kExitPortUnavailable, after saying why, when the last connection could not open its port.
    std::optional<int> PortUnavailable() const;
    // Lines for stdout: as they are, or with --json each as a line event.
    void Print(const std::string& text);

    CliContext& context_;
    RunStyle style_;
    SystemClock clock_;
    StderrPrompts prompts_;
    LineWatch watch_;
    bool ready_;
    TerminalProgress terminalProgress_;
    NullProgress noProgress_;
    AppShell shell_;
    SysDoc doc_;
    WriterEngine engine_;
    WriterApp app_;
    LogPrinter printer_;
};

} // namespace kvw::cli
