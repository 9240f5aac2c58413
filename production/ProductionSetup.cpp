/*
 * Opens the record once and builds recorders that share its one store and station name. A single
 * Writer gets its recorder at once, while a gang gets a factory that makes one runner per Writer
 * when called.
 */
#include "production/ProductionSetup.h"

#include <chrono>

#include "production/RecordedCommandRunner.h"

namespace kvw::production {

ProductionSetup::ProductionSetup(const std::string& dataFolder, const std::string& serverConnection)
    : database_(dataFolder, serverConnection)
    , station_(StationName())
{
    // Rows kept while the line's server was away go beside the run; those it cannot take wait on.
    database_.SendWaitingSoon();
}

std::unique_ptr<ProductionRecorder> ProductionSetup::Recorder(
    WriterApp& app, Clock& clock, const std::optional<SerialSetting>& serial, const RowOrigin& origin)
{
    auto recorder = std::make_unique<ProductionRecorder>(
        app, store(), clock, station_, [] { return std::chrono::system_clock::now(); });
    recorder->SetSerial(serial);
    recorder->SetOrigin(origin);
    return recorder;
}

CommandRunnerFactory ProductionSetup::GangRecording(
    Clock& clock, const std::optional<SerialSetting>& serial, const RowOrigin& origin)
{
    // Holds this object and clock by reference, so both must outlive the factory; serial and
    // origin are copies, so the caller's own may go.
    return [this, &clock, serial, origin](WriterApp& app) {
        return std::make_unique<RecordedCommandRunner>(app, store(), clock, station_, serial, origin);
    };
}

} // namespace kvw::production
