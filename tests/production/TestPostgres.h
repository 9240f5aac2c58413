#pragma once

#include <optional>
#include <string>

namespace kvw::test {

// The socket folder of the test command's PostgreSQL server (KVW_TEST_PG_SOCKET), if one runs.
std::optional<std::string> TestPostgresSocket();

// A new, empty database on the server whose socket lies in socketFolder; its name, or nothing
// when the server did not answer.
std::optional<std::string> FreshPostgresDatabase(const std::string& socketFolder);

// The connection string of database on the server whose socket lies in socketFolder.
std::string PostgresConnectionString(const std::string& socketFolder, const std::string& database);

} // namespace kvw::test
