/*
 * Gives tests a PostgreSQL database of their own on a running server, reached through the folder
 * that holds its Unix socket. The folder comes from the environment; a new database is created
 * over a connection to the standing postgres database, and the variant with tables then connects
 * to the new one to set them up. Nothing here drops a database again.
 */
#include "tests/production/TestPostgres.h"

#include <algorithm>
#include <cstdlib>

#include "production/LineServer.h"
#include "production/RowId.h"
#include "production/SqlStore.h"

namespace kvw::test {

std::optional<std::string> TestPostgresSocket()
{
    const char* socket = std::getenv("KVW_TEST_PG_SOCKET");
    // A variable set to an empty string counts as unset.
    if (!socket || !*socket)
        return std::nullopt;
    return socket;
}

std::string PostgresConnectionString(const std::string& socketFolder, const std::string& database)
{
    return "postgresql://kvw@/" + database + "?host=" + socketFolder;
}

std::optional<std::string> FreshPostgresDatabase(const std::string& socketFolder)
{
    std::string name = "kvw_" + production::NewRowId();
    // CREATE DATABASE gets the name unquoted, where a hyphen would be a syntax error.
    std::replace(name.begin(), name.end(), '-', '_');
    auto server = production::ConnectLineServer(PostgresConnectionString(socketFolder, "postgres"));
    if (!server.ok() || !server.value()->Query("CREATE DATABASE " + name).ok())
        return std::nullopt;
    return name;
}

std::string PostgresSocketFile(const std::string& socketFolder)
{
    // PostgreSQL names its socket file after the port; 5432 is the default, which the connection
    // string relies on by giving none.
    return socketFolder + "/.s.PGSQL.5432";
}

std::optional<std::string> FreshLineDatabase(const std::string& socketFolder)
{
    std::optional<std::string> name = FreshPostgresDatabase(socketFolder);
    if (!name)
        return std::nullopt;
    // A PostgreSQL connection stays with one database, so the tables need a second connection, to
    // the new database.
    auto administrator = production::ConnectLineServer(PostgresConnectionString(socketFolder, *name));
    if (!administrator.ok() || !production::SqlStore(*administrator.value()).Initialize().ok())
        return std::nullopt;
    return name;
}

} // namespace kvw::test
