/*
 * Decides once, in the constructor, which store a station records into, and passes later calls on
 * to it. With no server named, that is the local SQLite file behind a lock. With a server, it is a
 * line store built from the server's store and an outbox in the local file. A server that is
 * refused leaves a store that refuses with the reason. Just one of lockedLocal_, line_ and
 * refused_ is set, and the methods tell the case by which pointer is there.
 */
#include "production/ProductionDatabase.h"

#include <cstdlib>
#include <utility>

#include "production/LineServer.h"
#include "production/LineStore.h"
#include "production/LockedStore.h"
#include "production/Outbox.h"
#include "production/ProductionSettings.h"
#include "production/RefusedStore.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"

namespace kvw::production {

ProductionDatabase::ProductionDatabase(const std::string& folder, const std::string& serverConnection)
    : localPath_(folder + kLocalDatabaseName)
    , local_(std::make_unique<SqliteConnection>(localPath_))
{
    const std::string moveAside = "move " + localPath_ + " aside to start a new one; ";
    if (serverConnection.empty()) {
        localStore_ = std::make_unique<SqlStore>(*local_, moveAside + "its numbers would start again");
        lockedLocal_ = std::make_unique<LockedStore>(*localStore_);
        return;
    }
    auto server = ConnectLineServer(serverConnection);
    if (!server.ok()) {
        refused_ = std::make_unique<RefusedStore>(server.text());
        return;
    }
    server_ = std::move(server.value());
    serverStore_ = std::make_unique<SqlStore>(*server_);
    outbox_ = std::make_unique<Outbox>(*local_);
    line_ = std::make_unique<LineStore>(*serverStore_, *server_, *outbox_, std::chrono::seconds(10),
        moveAside + "the rows waiting in it would not reach the server");
}

// Members go in the reverse of their declared order, so line_ goes before the outbox, the stores
// and the connections it was built on. The destructor stands here because unique_ptr needs the
// held types complete.
ProductionDatabase::~ProductionDatabase() = default;

ProductionStore& ProductionDatabase::store()
{
    if (line_)
        return *line_;
    if (refused_)
        return *refused_;
    return *lockedLocal_;
}

StoreStatus ProductionDatabase::refusal() const
{
    return refused_ ? refused_->Refusal() : StoreOk();
}

bool ProductionDatabase::SendWaiting()
{
    return !line_ || line_->SendWaiting().ok();
}

// Only a count read as zero silences the warning for a line; a count that cannot be read still
// warns, without a number.
std::string ProductionDatabase::WaitingWarning()
{
    // The last sending's word: trying again would wait on a server that is away once more.
    if (!line_)
        return {};
    std::string problem = line_->LastSendProblem();
    auto waiting = line_->WaitingCount();
    if (waiting.ok() && waiting.value() == 0)
        return {};
    if (problem.empty())
        problem = "no answer yet";
    std::string count = !waiting.ok() ? "rows wait"
        : waiting.value() == 1        ? "1 row waits"
                                      : std::to_string(waiting.value()) + " rows wait";
    return "the production server has not taken the rows: " + problem + "; " + count + " in " + localPath_
        + " to be sent";
}

StoreResult<std::vector<ProductionRow>> ProductionDatabase::WaitingRows(const RowFilter& filter)
{
    return line_ ? line_->WaitingRows(filter) : std::vector<ProductionRow> {};
}

void ProductionDatabase::SendWaitingSoon()
{
    if (line_)
        line_->SendWaitingSoon();
}

void ProductionDatabase::Interrupt()
{
    if (line_)
        line_->Interrupt();
}

// An option given but empty still wins, which makes the station work alone whatever the
// environment says.
std::string ChosenServerConnection(const std::optional<std::string>& option)
{
    if (option)
        return *option;
    const char* environment = std::getenv(kStoreEnvironmentVariable);
    return environment ? environment : "";
}

ServerChoice ChooseStationServer(const std::optional<std::string>& option, const std::string& settingsFolder)
{
    if (option)
        return { *option, "--store" };
    // The option is known to be absent here, so the call gives the environment alone. A variable
    // set but empty falls through to the settings file, unlike an empty option.
    if (std::string environment = ChosenServerConnection(option); !environment.empty())
        return { environment, kStoreEnvironmentVariable };
    std::string settings = ReadProductionSettings(settingsFolder).store;
    return { settings, settings.empty() ? "" : settingsFolder + kSettingsFileName };
}

} // namespace kvw::production
