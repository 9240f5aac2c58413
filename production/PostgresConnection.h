#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "production/SqlConnection.h"

struct pg_conn;

namespace kvw::production {

// How long the line's server may take: a server that is alive but silent is noticed only by
// these bounds, a dead peer also by TCP keepalive.
struct ServerBounds {
    std::chrono::milliseconds connect { 5000 };
    std::chrono::milliseconds statement { 10000 };
};

// A session with a PostgreSQL server given by a connection string ("postgresql://..." or
// "host=... dbname=..."). It connects when first used and again after the server went away,
// so a server that is down only fails the statements tried meanwhile. A statement that outlives
// its bound, or is interrupted, is cancelled on the server and its connection dropped.
class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(std::string connectionString, ServerBounds bounds = {});
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    StoreResult<SqlTable> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    void Interrupt() override { interrupted_ = true; }

private:
    using Deadline = std::chrono::steady_clock::time_point;
    enum class Wait { Ready, TimedOut, Interrupted };

    bool EnsureConnected(std::string& error);
    // Until the socket is ready for events, the deadline passes or Interrupt is called.
    Wait WaitForSocket(short events, Deadline deadline) const;
    StoreResult<SqlTable> ResultOf(Deadline deadline);
    // The statement under way is cancelled on the server without waiting for its answer, which a
    // stalled server never gives, and the connection goes.
    void Abandon();
    std::string Unanswered(Wait wait) const;

    std::string connectionString_;
    ServerBounds bounds_;
    std::atomic<bool> interrupted_ = false;
    pg_conn* connection_ = nullptr;
};

} // namespace kvw::production
