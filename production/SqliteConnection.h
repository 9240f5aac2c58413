#pragma once

#include <string>

#include "production/SqlConnection.h"

struct sqlite3;

namespace kvw::production {

// A SQLite database file in write-ahead-log mode: every commit is on disk before it returns, and
// other connections (Writers, processes) wait their turn instead of failing.
class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    StoreResult<SqlTable> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    StoreStatus CanWrite() override;

private:
    std::string path_;
    // The last call's failure, with its kind.
    StoreResult<SqlTable> Failed() const;

    sqlite3* db_ = nullptr;
    StoreStatus opened_ = StoreOk(); // why the file cannot be used, when it cannot
};

} // namespace kvw::production
