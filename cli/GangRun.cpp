// kvw7310-cli on several Writers at once: the one copy of the program holds the buffer, applies
// the options, loads the image into memory once, and every Writer runs the commands on its own
// thread against that image, each recording its chips in the production record that the Writers
// share; Sys_Record.INI is written at the end as a single run writes it.

#include <iostream>

#include "cli/CliProgram.h"
#include "cli/Commands.h"
#include "cli/GangDisplay.h"
#include "cli/GangSummary.h"
#include "cli/OutputQueue.h"
#include "doc/SysDoc.h"
#include "gang/GangRunner.h"
#include "gang/WriterProbe.h"
#include "ops/OperationNames.h"
#include "platform/SystemClock.h"
#include "platform/Terminal.h"
#include "production/ProductionDatabase.h"
#include "production/RecordedCommandRunner.h"

namespace kvw::cli {

namespace {

std::vector<GangCommand> GangCommands(const HeadlessOptions& options)
{
    std::vector<GangCommand> commands;
    for (const HeadlessCommand& command : options.commands) {
        if (command.name == "auto")
            commands.push_back(GangCommand::AutoRun());
        else if (command.name == "compare")
            commands.push_back(GangCommand::Compare());
        else if (std::optional<Operation> operation = OperationNamed(command.name))
            commands.push_back(GangCommand::ForOperation(command.name, *operation));
        // connect: every Writer connects first
    }
    return commands;
}

std::vector<StationPort> GangPorts(const HeadlessOptions& options, const SysDoc& doc, Clock& clock, std::ostream& err)
{
    if (!options.ports)
        return { StationPort { .comNumber = doc.settings->comPort } };
    if (!options.ports->all)
        return options.ports->ports;
    WriterSearch search = ProbeWriters(doc.folders, clock);
    if (!options.quiet)
        err << "kvw7310-cli: " << search.looked.Description() << "\n";
    return search.found;
}

std::vector<std::string> Labels(const std::vector<StationPort>& ports)
{
    std::vector<std::string> labels;
    for (const StationPort& port : ports)
        labels.push_back(port.Label());
    return labels;
}

bool OnTerminal(const CliContext& context)
{
    return &OutputQueue::Underlying(context.err) == &std::cerr && ErrorStreamIsTerminal();
}

// Rounds until the count is done, until a round in which a Writer failed, or until Ctrl+C (the
// runner's own stop, which every station follows).
bool RunRounds(GangRunner& runner, const HeadlessOptions& options, std::stop_token stop)
{
    bool everyRoundPassed = true;
    for (int round = 0; (options.untilFail || round < options.repeat) && !stop.stop_requested(); ++round) {
        everyRoundPassed = runner.RunAll() && everyRoundPassed;
        if (options.untilFail && !everyRoundPassed)
            break;
    }
    return everyRoundPassed;
}

int RunGangOf(const HeadlessOptions& options, CliContext& context, CliProgram& program,
    production::ProductionDatabase& production)
{
    SysDoc& doc = program.doc();
    std::optional<GangPlan> plan = PlanFromDocument(doc, GangCommands(options));
    if (!plan)
        return kExitFailed;

    SystemClock clock;
    // Rows kept while the line's server was away go first, beside the run.
    production.SendWaitingSoon();
    // Ctrl+C ends a wait for the line's server at once; the rows stay on the station.
    std::stop_callback interruptStore(context.stop, [&production] { production.Interrupt(); });
    production::ProductionStore& store = production.store(); // the Writers' threads share it
    plan->commandRunner = [&, station = production::StationName()](WriterApp& app) {
        return std::make_unique<production::RecordedCommandRunner>(app, store, clock, station, options.serial);
    };
    std::vector<StationPort> ports = GangPorts(options, doc, clock, context.err);
    if (ports.empty()) {
        context.err << "kvw7310-cli: no Writer answers on any port\n";
        return kExitFailed;
    }
    GangDisplay display(Labels(ports), context.out, context.err, OnTerminal(context));
    GangRunner runner(std::move(*plan), ports, clock, display, context.stop);
    display.Follow(runner);
    bool passed = RunRounds(runner, options, context.stop);
    display.StopFollowing();
    PrintGangSummary(context.out, runner);
    if (context.stop.stop_requested())
        return kExitInterrupted;
    return passed ? kExitOk : kExitFailed;
}

} // namespace

int RunGang(const HeadlessOptions& options, CliContext& context)
{
    CliProgram program(context.Folders(options.folder), context, { .quiet = options.quiet });
    production::ProductionDatabase production(
        context.Folders(options.folder).data, production::ChosenServerConnection(options.store));
    // A store this build cannot use stops the run before the options change anything.
    if (!production.refusal().empty()) {
        context.err << "kvw7310-cli: " << production.refusal() << "\n";
        program.Close();
        return kExitRejected;
    }
    int status = program.Ready() ? program.Apply(options) : kExitFailed;
    if (status == kExitOk)
        status = RunGangOf(options, context, program, production);
    program.Close();
    return status;
}

} // namespace kvw::cli
