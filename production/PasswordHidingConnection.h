#pragma once

#include <memory>
#include <string>

#include "production/SqlConnection.h"

namespace kvw::production {

// A session with the line's server whose failures never show the connection's password: the
// server's library quotes the connection string it was given in some of its messages.
class PasswordHidingConnection : public SqlConnection {
public:
    PasswordHidingConnection(std::unique_ptr<SqlConnection> connection, std::string connectionString);

    SqlDialect dialect() const override { return connection_->dialect(); }
    StoreResult<SqlTable> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    StoreStatus CanWrite() override;
    void Interrupt() override { connection_->Interrupt(); }

private:
    std::unique_ptr<SqlConnection> connection_;
    std::string connectionString_;
};

} // namespace kvw::production
