#pragma once

#include <string>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "cli/CliCommand.h"
#include "cli/LogPrinter.h"
#include "cli/StderrPrompts.h"
#include "cli/TerminalProgress.h"
#include "doc/SysDoc.h"
#include "platform/SystemClock.h"
#include "session/WriterEngine.h"

namespace kvw::cli {

// The program's objects as a run without windows holds them: the document in the folder, the
// engine on the serial port, the application's commands, and the log printed as it grows.
class CliProgram {
public:
    CliProgram(const std::string& folder, CliContext& context);
    CliProgram(const CliProgram&) = delete;
    CliProgram& operator=(const CliProgram&) = delete;

    // Connects as start-up does, saying why a port would not open.
    void ConnectAtStartup();

    // Writes the record file as closing the window does, and tells when it could not.
    void Close();

    SysDoc& doc() { return doc_; }
    WriterEngine& engine() { return engine_; }
    WriterApp& app() { return app_; }
    Prompts& prompts() { return prompts_; }

private:
    CliContext& context_;
    SystemClock clock_;
    StderrPrompts prompts_;
    TerminalProgress progress_;
    AppShell shell_;
    SysDoc doc_;
    WriterEngine engine_;
    WriterApp app_;
    LogPrinter printer_;
};

} // namespace kvw::cli
