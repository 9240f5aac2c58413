#include "production/LineServer.h"

#include "production/PasswordHidingConnection.h"
#include "production/PostgresConnection.h"

namespace kvw::production {

StoreResult<std::unique_ptr<SqlConnection>> ConnectLineServer(const std::string& connectionString)
{
    return std::unique_ptr<SqlConnection>(std::make_unique<PasswordHidingConnection>(
        std::make_unique<PostgresConnection>(connectionString), connectionString));
}

} // namespace kvw::production
