// kvw7310-cli as the program without its windows: the same document in the folder, the options
// applied as the dialogs would, the commands run in order with every log line printed, and the
// record written at the end as closing the window does.

#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <stop_token>
#include <variant>

#include "cli/CliCommand.h"
#include "cli/CliProgram.h"
#include "cli/Commands.h"
#include "cli/DryRun.h"
#include "cli/HeadlessOptions.h"
#include "cli/OutputQueue.h"
#include "cli/StopReason.h"
#include "doc/SysDoc.h"
#include "files/BufferCommands.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionRecorder.h"
#include "production/RecordedCommand.h"

namespace kvw::cli {

namespace {

class HeadlessSession {
public:
    HeadlessSession(const HeadlessOptions& options, CliContext& context)
        : options_(options)
        , context_(context)
        , program_(context.Folders(options.folder), context,
              { .quiet = options.quiet, .verbose = options.verbose, .tracePath = options.tracePath })
        , production_(context.Folders(options.folder).data, production::ChosenServerConnection(options.store))
        , recorder_(program_.app(), production_.store(), program_.clock(), production::StationName(),
              [] { return std::chrono::system_clock::now(); })
    {
        recorder_.SetSerial(options.serial);
        // Rows kept while the line's server was away go first, beside the run.
        production_.SendWaitingSoon();
    }

    // The record is written at the end of every run that got this far, whatever its status.
    int Run()
    {
        int status = StoreRefused() ? kExitRejected : program_.Ready() ? program_.Apply(options_) : kExitFailed;
        if (status == kExitOk)
            status = RunCommands();
        program_.Close();
        return status;
    }

private:
    // A store this build cannot use stops the run before the Writer hears of it.
    bool StoreRefused()
    {
        if (production_.refusal().empty())
            return false;
        context_.err << "kvw7310-cli: " << production_.refusal() << "\n";
        return true;
    }

    // A port that cannot be opened, or a start-up connection that is not accepted, ends the run
    // before anything more is sent: the commands after it would only fail on a Writer that is
    // not there.
    int RunCommands()
    {
        int status = kExitOk;
        bool connected = options_.commands.front().name == "connect";
        for (const HeadlessCommand& command : options_.commands) {
            if (TalksToWriter(command) && !connected) {
                if (int connection = program_.ConnectAtStartup(); connection != kExitOk)
                    return connection;
                connected = true;
            }
            if (command.name == "connect") {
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

    bool Refused(const std::string& name, CommandOutcome outcome)
    {
        if (outcome == CommandOutcome::Skipped)
            context_.err << "kvw7310-cli: " << name << " skipped: the commands leave chip "
                         << doc().settings->deviceName << " alone\n";
        if (outcome == CommandOutcome::NoFile)
            context_.err << "kvw7310-cli: " << name << " did not run: no target file is loaded\n";
        return outcome == CommandOutcome::Passed;
    }

    bool RunOne(const HeadlessCommand& command)
    {
        const std::string& name = command.name;
        if (std::optional<production::RecordedRun> run = production::RunRecorded(recorder_, name))
            return Recorded(name, *run);
        if (name == "compare")
            return Refused(name, app().OnCompareMcu());
        if (name == "new")
            return NewBuffer(doc());
        return SaveBufferData(doc(), command.argument, program_.prompts()); // save, the one left
    }

    // Says what the production record adds: the serial number stamped, a refusal, a row that
    // could not be stored.
    bool Recorded(const std::string& name, const production::RecordedRun& run)
    {
        for (const std::string& note :
            { production::SerialNumberNote(name, run), production::ProblemNote(name, run) }) {
            if (!note.empty())
                context_.err << "kvw7310-cli: " << note << "\n";
        }
        return run.ran && Refused(name, run.outcome) && run.problem.empty();
    }

    SysDoc& doc() { return program_.doc(); }
    WriterApp& app() { return program_.app(); }

    const HeadlessOptions& options_;
    CliContext& context_;
    CliProgram program_;
    production::ProductionDatabase production_;
    // Ctrl+C ends a wait for the line's server at once; the rows stay on the station.
    std::stop_callback<std::function<void()>> interruptStore_ { context_.stop, [this] { production_.Interrupt(); } };
    production::ProductionRecorder recorder_;
};

} // namespace

int RunHeadless(const std::vector<std::string>& args, CliContext& context)
{
    auto parsed = ParseHeadlessOptions(args);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        context.err << "kvw7310-cli: " << *problem << "\nusage: kvw7310-cli " << kHeadlessUsage << "\n";
        return kExitUsage;
    }
    const HeadlessOptions& options = std::get<HeadlessOptions>(parsed);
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
