// kvw7310-cli on several Writers at once: the one copy of the program holds the buffer, applies
// the options, loads the image into memory once, and every Writer runs the commands on its own
// thread against that image, each recording its chips in the production record that the Writers
// share; Sys_Record.INI is written at the end as a single run writes it.

#include <iostream>
#include <memory>

#include "cli/CliProgram.h"
#include "cli/Commands.h"
#include "cli/GangDisplay.h"
#include "cli/GangSummary.h"
#include "cli/JsonEvents.h"
#include "cli/OutputQueue.h"
#include "cli/RunOrigin.h"
#include "cli/StoreOption.h"
#include "document/SysDoc.h"
#include "gang/GangRunner.h"
#include "gang/WriterProbe.h"
#include "platform/SystemClock.h"
#include "platform/Terminal.h"
#include "production/ProductionSetup.h"

namespace kvw::cli {

namespace {

std::vector<const CommandRow*> GangCommands(const HeadlessOptions& options)
{
    std::vector<const CommandRow*> commands;
    for (const HeadlessCommand& command : options.commands) {
        // connect: every Writer connects first
        if (command.row->action != CommandAction::Connect)
            commands.push_back(command.row);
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
    production::ProductionSetup* production, JsonEvents* json)
{
    SysDoc& doc = program.doc();
    std::optional<GangPlan> plan = PlanFromDocument(doc, GangCommands(options));
    if (!plan)
        return kExitFailed;

    SystemClock clock;
    // Ctrl+C ends a wait for the line's server at once; the rows stay on the station.
    std::optional<std::stop_callback<std::function<void()>>> interruptStore;
    if (production) {
        interruptStore.emplace(context.stop, [production] { production->Interrupt(); });
        plan->commandRunner = production->GangRecording(clock, options.serial, OriginOf(options));
    }
    std::vector<StationPort> ports = GangPorts(options, doc, clock, context.err);
    if (ports.empty()) {
        context.err << "kvw7310-cli: no Writer answers on any port\n";
        return kExitFailed;
    }
    GangDisplay display(Labels(ports), context.out, context.err, OnTerminal(context), options.quiet, json);
    GangRunner runner(std::move(*plan), ports, clock, display, context.stop);
    display.Follow(runner);
    bool passed = RunRounds(runner, options, context.stop);
    display.StopFollowing();
    if (json)
        json->Summary(Labels(ports));
    else
        PrintGangSummary(context.out, runner);
    if (context.stop.stop_requested())
        return kExitInterrupted;
    return passed ? kExitOk : kExitFailed;
}

} // namespace

int RunGang(const HeadlessOptions& options, CliContext& context)
{
    std::unique_ptr<JsonEvents> json = options.json ? std::make_unique<JsonEvents>(context.out) : nullptr;
    CliProgram program(context.Folders(options.folder), context, { .quiet = options.quiet, .json = json.get() });
    std::optional<production::ProductionSetup> production; // none with --no-record
    if (!options.noRecord)
        production.emplace(
            context.Folders(options.folder).data, StationServer(options.store, options.folder, context).connection);
    // A store this build cannot use stops the run before the options change anything.
    if (production::StoreStatus refusal = production ? production->refusal() : production::StoreOk(); !refusal.ok()) {
        context.err << "kvw7310-cli: " << refusal.text() << "\n";
        program.Close();
        return kExitRejected;
    }
    int status = program.Ready() ? program.Apply(options) : kExitFailed;
    if (status == kExitOk)
        status = RunGangOf(options, context, program, production ? &*production : nullptr, json.get());
    if (std::string warning = production ? production->WaitingWarning() : ""; !warning.empty())
        context.err << "kvw7310-cli: " << warning << "\n";
    program.Close();
    return status;
}

} // namespace kvw::cli
