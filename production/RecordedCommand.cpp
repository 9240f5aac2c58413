#include "production/RecordedCommand.h"

#include "ops/OperationNames.h"

namespace kvw::production {

std::optional<RecordedRun> RunRecorded(ProductionRecorder& recorder, const std::string& name)
{
    if (name == "auto")
        return recorder.RunAuto();
    if (std::optional<Operation> operation = OperationNamed(name))
        return recorder.RunOperation(*operation);
    return std::nullopt;
}

std::vector<std::string> RecordedMessages(const std::string& name, const RecordedRun& run)
{
    std::vector<std::string> messages;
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
