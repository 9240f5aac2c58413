// kvw7310-cli as the program without its windows: the same document in the folder, the options
// applied as the dialogs would, the commands run in order with every log line printed, and the
// record written at the end as closing the window does.

#include <cctype>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

#include "cli/CliCommand.h"
#include "cli/CliProgram.h"
#include "cli/Commands.h"
#include "cli/DryRun.h"
#include "cli/HeadlessOptions.h"
#include "cli/OutputQueue.h"
#include "cli/RunOrigin.h"
#include "cli/StopReason.h"
#include "cli/StoreOption.h"
#include "document/SysDoc.h"
#include "files/BufferCommands.h"
#include "production/ProductionSetup.h"
#include "production/RecordedCommand.h"

namespace kvw::cli {

namespace {

class HeadlessSession {
public:
    HeadlessSession(const HeadlessOptions& options, CliContext& context)
        : options_(options)
        , context_(context)
        , json_(options.json ? std::make_unique<JsonEvents>(context.out) : nullptr)
        , program_(context.Folders(options.folder), context,
              { .quiet = options.quiet,
                  .verbosity = options.verbosity,
                  .tracePath = options.tracePath,
                  .json = json_.get() })
    {
        if (options.noRecord)
            return;
        production_.emplace(
            context.Folders(options.folder).data, StationServer(options.store, options.folder, context).connection);
        recorder_ = production_->Recorder(program_.app(), program_.clock(), options.serial, OriginOf(options));
    }

    // The record is written at the end of every run that got this far, whatever its status.
    int Run()
    {
        int status = StoreRefused() ? kExitRejected : program_.Ready() ? program_.Apply(options_) : kExitFailed;
        if (status == kExitOk)
            status = RunCommands();
        if (std::string warning = production_ ? production_->WaitingWarning() : ""; !warning.empty())
            context_.err << "kvw7310-cli: " << warning << "\n";
        program_.Close();
        if (json_)
            json_->Summary({ program_.PortLabel() });
        return status;
    }

private:
    // A store this build cannot use stops the run before the Writer hears of it.
    bool StoreRefused()
    {
        if (!production_)
            return false;
        production::StoreStatus refusal = production_->refusal();
        if (refusal.ok())
            return false;
        context_.err << "kvw7310-cli: " << refusal.text() << "\n";
        return true;
    }

    // A port that cannot be opened, or a start-up connection that is not accepted, ends the run
    // before anything more is sent: the commands after it would only fail on a Writer that is
    // not there.
    int RunCommands()
    {
        int status = kExitOk;
        bool connected = options_.commands.front().row->action == CommandAction::Connect;
        for (const HeadlessCommand& command : options_.commands) {
            if ((command.row->needs & kNeedsWriter) && !connected) {
                if (int connection = program_.ConnectAtStartup(); connection != kExitOk)
                    return connection;
                connected = true;
            }
            if (command.row->action == CommandAction::Connect) {
                if (int verdict = program_.Connect(); verdict == kExitPortUnavailable)
                    return verdict;
                else if (verdict != kExitOk)
                    status = kExitFailed;
                continue;
            }
            if (!RunOne(command))
                status = kExitFailed;
            // The interrupted command has written its FAIL line; the rest do not run.
            if (context_.stop.stop_requested())
                return kExitInterrupted;
        }
        return status;
    }

    bool Passed(const std::string& name, const Outcome& outcome)
    {
        if (outcome.cause == Cause::SkippedChip)
            context_.err << "kvw7310-cli: " << name << " skipped: the commands leave chip "
                         << doc().settings->deviceName << " alone\n";
        if (outcome.cause == Cause::NoFile)
            context_.err << "kvw7310-cli: " << name << " did not run: no target file is loaded\n";
        return outcome.passed();
    }

    bool RunOne(const HeadlessCommand& command)
    {
        const std::string name = command.row->name;
        const uint64_t startMs = program_.clock().NowMs();
        std::optional<uint64_t> serial;
        Outcome outcome = command.row->recorded && recorder_
            ? Recorded(name, production::RunRecorded(*recorder_, *command.row), serial)
            : app().Run(*command.row, command.argument);
        program_.TellResult(name, outcome, serial, program_.clock().NowMs() - startMs);
        return Passed(name, outcome);
    }

    // Says what the production record adds: the serial number stamped, a refusal, a row that
    // could not be stored.
    Outcome Recorded(const std::string& name, const production::RecordedRun& run, std::optional<uint64_t>& serial)
    {
        for (const std::string& message : production::RecordedMessages(name, run))
            context_.err << "kvw7310-cli: " << message << "\n";
        serial = run.serial;
        return run.decisive();
    }

    SysDoc& doc() { return program_.doc(); }
    WriterApp& app() { return program_.app(); }

    const HeadlessOptions& options_;
    CliContext& context_;
    std::unique_ptr<JsonEvents> json_;
    CliProgram program_;
    std::optional<production::ProductionSetup> production_; // none with --no-record
    // Ctrl+C ends a wait for the line's server at once; the rows stay on the station.
    std::stop_callback<std::function<void()>> interruptStore_ { context_.stop, [this] {
                                                                   if (production_)
                                                                       production_->Interrupt();
                                                               } };
    std::unique_ptr<production::ProductionRecorder> recorder_; // none with --no-record
};

std::string Upper(std::string word)
{
    for (char& letter : word)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return word;
}

} // namespace

std::string HeadlessUsage()
{
    std::string plain;
    std::string withArgument;
    for (const CommandRow& row : kCommands) {
        if (*row.argument)
            withArgument += std::string(" | ") + row.name + " " + Upper(row.argument);
        else
            plain += std::string(" ") + row.name;
    }
    return std::string(kHeadlessUsage) + "    COMMAND:" + plain + withArgument;
}

std::string CommandHelp()
{
    std::string help;
    for (const CommandRow& row : kCommands) {
        std::string name = row.name + (*row.argument ? " " + Upper(row.argument) : std::string());
        help += "      " + name + std::string(name.size() < 11 ? 11 - name.size() : 1, ' ') + row.help + "\n";
    }
    return help;
}

int RunHeadless(const std::vector<std::string>& args, CliContext& context)
{
    auto parsed = ParseHeadlessOptions(args);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        context.err << "kvw7310-cli: " << *problem << "\nusage: kvw7310-cli " << HeadlessUsage() << "\n";
        return kExitUsage;
    }
    return RunHeadlessOptions(std::get<HeadlessOptions>(parsed), context);
}

int RunHeadlessOptions(const HeadlessOptions& options, CliContext& context)
{
    if (options.noRecord)
        context.err << "kvw7310-cli: --no-record: this run leaves no production record\n";
    WarnOfPasswordOnCommandLine(options.store, context);
    if (!options.noRecord && !ChosenStoreIsSound(StationServer(options.store, options.folder, context), context))
        return kExitUsage;
    if (options.dryRun)
        return RunDryRun(options, context);
    // The run writes through a thread of its own, so a slow terminal holds up no Writer; an output
    // found closed there stops the run as SIGPIPE would, at the end too.
    OutputQueue output(context.out, context.err, [&context] { StopIfClosed(context.out); });
    CliContext queued { context.defaultFolders, output.out(), output.err(), context.stop };
    const int status = options.IsGang() ? RunGang(options, queued) : HeadlessSession(options, queued).Run();
    return output.Drain() ? status : kExitInterrupted;
}

} // namespace kvw::cli
