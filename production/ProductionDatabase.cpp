#include "production/ProductionDatabase.h"

#include <cstdlib>
#include <utility>

#include "production/LineServer.h"
#include "production/LineStore.h"
#include "production/LockedStore.h"
#include "production/Outbox.h"
#include "production/RefusedStore.h"
#include "production/SqlStore.h"
#include "production/SqliteConnection.h"

namespace kvw::production {

ProductionDatabase::ProductionDatabase(const std::string& folder, const std::string& serverConnection)
    : local_(std::make_unique<SqliteConnection>(folder + kLocalDatabaseName))
{
    if (serverConnection.empty()) {
        localStore_ = std::make_unique<SqlStore>(*local_);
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
    line_ = std::make_unique<LineStore>(*serverStore_, *server_, *outbox_);
}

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

std::string ChosenServerConnection(const std::optional<std::string>& option)
{
    if (option)
        return *option;
    const char* environment = std::getenv(kStoreEnvironmentVariable);
    return environment ? environment : "";
}

} // namespace kvw::production
