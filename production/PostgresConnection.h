#pragma once

#include <string>

#include "production/SqlConnection.h"

struct pg_conn;

namespace kvw::production {

// A session with a PostgreSQL server given by a connection string ("postgresql://..." or
// "host=... dbname=..."). It connects when first used and again after the server went away,
// so a server that is down only fails the statements tried meanwhile.
class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(std::string connectionString);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    StoreResult<SqlTable> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override;

private:
    bool EnsureConnected(std::string& error);

    std::string connectionString_;
    pg_conn* connection_ = nullptr;
};

} // namespace kvw::production
