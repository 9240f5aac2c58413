/*
 * Turns a command of the table into the recorder's matching call, and the finished run into lines
 * for the log.
 */
#include "production/RecordedCommand.h"

namespace kvw::production {

RecordedRun RunRecorded(ProductionRecorder& recorder, const CommandRow& command)
{
    if (command.action == CommandAction::Auto)
        return recorder.RunAuto();
    if (command.action == CommandAction::Compare)
        return recorder.RunCompare();
    // Whatever is neither auto nor compare ends here with its operation, so callers filter by the
    // command's recorded flag first.
    return recorder.RunOperation(command.operation);
}

std::vector<std::string> RecordedMessages(const std::string& name, const RecordedRun& run)
{
    // The checks are independent: one run can give several lines, or none when nothing needs
    // saying.
    std::vector<std::string> messages;
    if (!run.notice.empty())
        messages.push_back(run.notice);
    if (run.serial)
        messages.push_back(name + ": serial number " + std::to_string(*run.serial)
            + (run.outcome.passed() ? "" : " (void: the chip failed)"));
    if (!run.ran)
        messages.push_back(name + " refused: " + Reason(run.outcome));
    if (!run.row.passed())
        messages.push_back(name + ": " + Reason(run.row));
    return messages;
}

} // namespace kvw::production
