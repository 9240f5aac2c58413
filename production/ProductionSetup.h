#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gang/CommandRunner.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionRecorder.h"
#include "production/SerialSetting.h"

namespace kvw {
class Clock;
class WriterApp;
} // namespace kvw

namespace kvw::production {

// The production record as every shell sets it up: the station's Production.db, with the line's
// server and its outbox when a connection string names one; the rows kept while the server was
// away sent beside the run; a store every Writer's thread may share. A store this
// build cannot use is refused here, before any Writer hears of a command.
class ProductionSetup {
public:
    // dataFolder ends in '/'; an empty serverConnection means the station works alone.
    ProductionSetup(const std::string& dataFolder, const std::string& serverConnection);
    ProductionSetup(const ProductionSetup&) = delete;
    ProductionSetup& operator=(const ProductionSetup&) = delete;

    // A Refused failure when the store cannot be used at all.
    StoreStatus refusal() const { return database_.refusal(); }
    ProductionStore& store() { return database_.store(); }
    // From any thread: a call to the line's server under way ends at once and none follows.
    void Interrupt() { database_.Interrupt(); }

    // When rows still wait for the line's server after its last sending: why, and how many;
    // empty when none waits.
    std::string WaitingWarning() { return database_.WaitingWarning(); }

    // A recorder of one Writer's chip operations and auto runs, stamping with serial.
    std::unique_ptr<ProductionRecorder> Recorder(
        WriterApp& app, Clock& clock, const std::optional<SerialSetting>& serial, const RowOrigin& origin = {});

    // What a gang's Writers record their chips through, each on its own thread.
    CommandRunnerFactory GangRecording(
        Clock& clock, const std::optional<SerialSetting>& serial, const RowOrigin& origin = {});

private:
    ProductionDatabase database_;
    std::string station_;
};

} // namespace kvw::production
