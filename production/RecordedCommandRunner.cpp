/*
 * Runs a gang's commands for one Writer, through the recorder when the table marks them as
 * recorded and straight through the application otherwise. Serial setting and origin are fixed at
 * construction, before the first run, so they hold for the whole plan.
 */
#include "production/RecordedCommandRunner.h"

#include <chrono>

#include "app/WriterApp.h"
#include "production/RecordedCommand.h"

namespace kvw::production {

RecordedCommandRunner::RecordedCommandRunner(WriterApp& app, ProductionStore& store, Clock& clock, std::string station,
    const std::optional<SerialSetting>& serial, const RowOrigin& origin)
    : app_(app)
    , recorder_(app, store, clock, std::move(station), [] { return std::chrono::system_clock::now(); })
{
    recorder_.SetSerial(serial);
    recorder_.SetOrigin(origin);
}

CommandResult RecordedCommandRunner::Run(const CommandRow& command)
{
    // Such a command leaves no row, and its result has neither messages nor serial.
    if (!command.recorded)
        return { app_.Run(command) };
    RecordedRun run = RunRecorded(recorder_, command);
    return { .outcome = run.decisive(), .messages = RecordedMessages(command.name, run), .serial = run.serial };
}

} // namespace kvw::production
