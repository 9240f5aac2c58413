#include "production/RecordedCommandRunner.h"

#include <chrono>

#include "gang/GangPlan.h"
#include "production/RecordedCommand.h"

namespace kvw::production {

RecordedCommandRunner::RecordedCommandRunner(WriterApp& app, ProductionStore& store, Clock& clock, std::string station,
    const std::optional<SerialSetting>& serial)
    : app_(app)
    , recorder_(app, store, clock, std::move(station), [] { return std::chrono::system_clock::now(); })
{
    recorder_.SetSerial(serial);
}

CommandResult RecordedCommandRunner::Run(const GangCommand& command)
{
    std::optional<RecordedRun> run = RunRecorded(recorder_, command.name);
    if (!run)
        return { command.run(app_) };
    return { .outcome = run->outcome,
        .problem = ProblemNote(command.name, *run),
        .notes = { run->notice, SerialNumberNote(command.name, *run) } };
}

} // namespace kvw::production
