#include "production/RecordedCommand.h"

#include "ops/OperationNames.h"

namespace kvw::production {

std::optional<RecordedRun> RunRecorded(ProductionRecorder& recorder, const std::string& name)
{
    if (name == "auto")
        return recorder.RunAuto();
    if (name == "compare")
        return recorder.RunCompare();
    if (std::optional<Operation> operation = OperationNamed(name))
        return recorder.RunOperation(*operation);
    return std::nullopt;
}

std::string SerialNumberNote(const std::string& name, const RecordedRun& run)
{
    if (!run.serial)
        return {};
    return name + ": serial number " + std::to_string(*run.serial) + (run.passed ? "" : " (void: the chip failed)");
}

std::string ProblemNote(const std::string& name, const RecordedRun& run)
{
    if (run.problem.empty())
        return {};
    return name + (run.ran ? ": " : " refused: ") + run.problem;
}

} // namespace kvw::production
