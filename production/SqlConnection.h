#pragma once

#include <optional>
#include <string>
#include <vector>

#include "production/StoreResult.h"

namespace kvw::production {

// A value in or out of a statement, as text; nothing stands for NULL.
using SqlValue = std::optional<std::string>;
using SqlTable = std::vector<std::vector<SqlValue>>;

enum class SqlDialect { Sqlite, Postgres };

// One session with a database. Statements take $1, $2, ... for their parameters, which both
// databases understand.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual SqlDialect dialect() const = 0;

    // Runs one statement; the rows it returns, or why it failed.
    virtual StoreResult<SqlTable> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;

    // Whether a transaction could write now (a file that is damaged or cannot be written says so
    // here, before a chip is touched); a server is asked by its statements alone.
    virtual StoreStatus CanWrite() { return StoreOk(); }
    // From any thread: a statement under way on the network ends at once, and every later one
    // fails. A session that never waits on the network has nothing to end.
    virtual void Interrupt() { }
};

} // namespace kvw::production
