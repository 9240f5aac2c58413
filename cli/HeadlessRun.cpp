// kvw7310-cli as the program without its windows: the same document in the folder, the options
// applied as the dialogs would, the commands run in order with every log line printed, and the
// record written at the end as closing the window does.

#include <iostream>
#include <optional>
#include <memory>
#include <variant>

#include "app/AppShell.h"
#include "app/WriterApp.h"
#include "app/WriterEngine.h"
#include "catalog/TargetSelection.h"
#include "cli/CliCommand.h"
#include "cli/Commands.h"
#include "cli/HeadlessOptions.h"
#include "cli/LogPrinter.h"
#include "cli/PortAdvice.h"
#include "cli/StderrPrompts.h"
#include "cli/TerminalProgress.h"
#include "doc/SysDoc.h"
#include "files/BufferCommands.h"
#include "ops/AutoRun.h"
#include "platform/PosixSerialPort.h"
#include "platform/SystemClock.h"

namespace kvw::cli {

namespace {

// The message box texts end in a line feed or not; on a terminal each ends one line.
void PrintLine(std::ostream& out, const std::string& text)
{
    out << text;
    if (text.empty() || text.back() != '\n')
        out << '\n';
}

class HeadlessSession {
public:
    HeadlessSession(const HeadlessOptions& options, CliContext& context)
        : options_(options),
          context_(context),
          prompts_(context.err),
          doc_(options.folder, prompts_),
          engine_(std::make_unique<PosixSerialPort>(clock_), clock_, prompts_, progress_),
          app_(doc_, engine_, clock_, prompts_, shell_),
          printer_(doc_, context.out)
    {
    }

    int Run()
    {
        int status = ApplyOptions() ? RunCommands() : kExitRejected;
        if (!doc_.OnCloseDocument())
            context_.err << "kvw7310-cli: the record file " << kRecordFileName << " could not be written\n";
        return status;
    }

private:
    bool ApplyOptions()
    {
        if (options_.port)
            doc_.comPort = *options_.port;
        if (options_.chip && !SelectTarget(doc_, *options_.chip, prompts_)) {
            context_.err << "kvw7310-cli: the catalogue has no chip " << *options_.chip << "\n";
            return false;
        }
        if (options_.open && OpenIntoBuffer(doc_, *options_.open, prompts_) != OpenResult::Loaded)
            return false;
        if (options_.config) {
            doc_.deviceFuseSize = *options_.config;
            doc_.UpdateAllViews();
        }
        if (options_.autoSet)
            ApplyAutoSelection(doc_, true, *options_.autoSet);
        return true;
    }

    int RunCommands()
    {
        int status = kExitOk;
        bool connected = options_.commands.front().name == "connect";
        for (const HeadlessCommand& command : options_.commands) {
            if (TalksToWriter(command) && !connected) {
                app_.ConnectAtStartup();
                ExplainRefusedPort(engine_.link, doc_.comPort, context_.err);
                connected = true;
            }
            if (!RunOne(command))
                status = kExitFailed;
        }
        return status;
    }

    bool Refused(const std::string& name, CommandOutcome outcome)
    {
        if (outcome == CommandOutcome::Skipped)
            context_.err << "kvw7310-cli: " << name << " skipped: the commands leave chip " << doc_.deviceName
                         << " alone\n";
        if (outcome == CommandOutcome::NoFile)
            context_.err << "kvw7310-cli: " << name << " did not run: no target file is loaded\n";
        return outcome == CommandOutcome::Passed;
    }

    bool RunOne(const HeadlessCommand& command)
    {
        const std::string& name = command.name;
        if (name == "connect") {
            ConnectOutcome outcome = app_.OnConnect();
            ExplainRefusedPort(engine_.link, doc_.comPort, context_.err);
            PrintLine(context_.out, outcome.message.text);
            PrintLine(context_.out, app_.firmwareVersionText);
            return outcome.accepted;
        }
        if (name == "auto")
            return app_.OnAutoRunFunctions();
        if (name == "new") {
            NewBuffer(doc_);
            return true;
        }
        if (name == "save")
            return SaveBufferData(doc_, command.argument, prompts_);
        return Refused(name, app_.RunOperation(*OperationNamed(name)));
    }

    const HeadlessOptions& options_;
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

}  // namespace

int RunHeadless(const std::vector<std::string>& args, CliContext& context)
{
    auto parsed = ParseHeadlessOptions(args, context.programFolder);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        context.err << "kvw7310-cli: " << *problem << "\nusage: kvw7310-cli " << kHeadlessUsage << "\n";
        return kExitUsage;
    }
    HeadlessSession session(std::get<HeadlessOptions>(parsed), context);
    return session.Run();
}

}  // namespace kvw::cli
