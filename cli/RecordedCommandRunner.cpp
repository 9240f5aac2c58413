/*
 * Runs a gang command through the recorder when RunRecorded() yields a run for its name, and
 * otherwise calls the command directly on the app. A recorded result also carries the problem and
 * serial number notes built from that run.
 */
#include "cli/RecordedCommandRunner.h"

#include <chrono>

#include "cli/RecordedCommand.h"
#include "gang/GangPlan.h"

namespace kvw::cli {

RecordedCommandRunner::RecordedCommandRunner(WriterApp& app, production::ProductionStore& store, Clock& clock,
    std::string station, const std::optional<production::SerialSetting>& serial)
    : app_(app)
    , recorder_(app, store, clock, std::move(station), [] { return std::chrono::system_clock::now(); })
{
    recorder_.SetSerial(serial);
}

CommandResult RecordedCommandRunner::Run(const GangCommand& command)
{
    std::optional<production::RecordedRun> run = RunRecorded(recorder_, command.name);
    if (!run)
        return { command.run(app_) };
    return { .outcome = run->outcome,
        .problem = ProblemNote(command.name, *run),
        .note = SerialNumberNote(command.name, *run) };
}

} // namespace kvw::cli
