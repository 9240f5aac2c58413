#pragma once

#include <optional>
#include <string>

namespace kvw::test {

// The socket folder of the test command's PostgreSQL server (KVW_TEST_PG_SOCKET), if one runs.
std::optional<std::string> TestPostgresSocket();
// Why a test that needs the server is skipped without it.
inline constexpr const char* kNoTestPostgres
    = "no PostgreSQL server for tests (KVW_TEST_PG_SOCKET); scripts/test.sh starts one";

// The server's socket in socketFolder, for a link or a relay to stand in for.
std::string PostgresSocketFile(const std::string& socketFolder);

// A new, empty database on the server whose socket lies in socketFolder; its name, or nothing
// when the server did not answer.
std::optional<std::string> FreshPostgresDatabase(const std::string& socketFolder);

// The same with the line's tables, made as its administrator would (store init).
std::optional<std::string> FreshLineDatabase(const std::string& socketFolder);

// The connection string of database on the server whose socket lies in socketFolder.
std::string PostgresConnectionString(const std::string& socketFolder, const std::string& database);

} // namespace kvw::test
