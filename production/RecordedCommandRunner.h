#pragma once

#include <optional>
#include <string>

#include "gang/CommandRunner.h"
#include "production/ProductionRecorder.h"

namespace kvw::production {

class ProductionStore;

// One Writer's run of a gang's plan recorded as a single run records: a row per chip operation
// and auto run, a serial number stamped into what program sends when a setting is given.
class RecordedCommandRunner final : public CommandRunner {
public:
    RecordedCommandRunner(WriterApp& app, ProductionStore& store, Clock& clock, std::string station,
        const std::optional<SerialSetting>& serial, const RowOrigin& origin = {});

    CommandResult Run(const CommandRow& command) override;

private:
    WriterApp& app_;
    ProductionRecorder recorder_;
};

} // namespace kvw::production
