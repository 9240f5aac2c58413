/*
 * Forwards calls to the connection it owns and passes a success through unchanged. The text of a
 * failure goes through HidePasswords, with the connection string to go by, before the caller sees
 * it.
 */
#include "production/PasswordHidingConnection.h"

#include "production/StoreSecrets.h"

namespace kvw::production {

PasswordHidingConnection::PasswordHidingConnection(
    std::unique_ptr<SqlConnection> connection, std::string connectionString)
    : connection_(std::move(connection))
    , connectionString_(std::move(connectionString))
{
}

StoreResult<SqlTable> PasswordHidingConnection::Query(const std::string& sql, const std::vector<SqlValue>& params)
{
    auto result = connection_->Query(sql, params);
    if (result.ok())
        return result;
    // The kind is kept, so callers can still tell an unreachable server from other failures.
    return StoreResult<SqlTable>::Failure(result.kind(), HidePasswords(result.text(), connectionString_));
}

StoreStatus PasswordHidingConnection::CanWrite()
{
    StoreStatus status = connection_->CanWrite();
    return status.ok() ? status : StoreStatus::Failure(status.kind(), HidePasswords(status.text(), connectionString_));
}

} // namespace kvw::production
