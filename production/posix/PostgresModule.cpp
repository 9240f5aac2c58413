// The module that holds the PostgreSQL client: the program loads it the first time a run asks for
// the line's server (see LineServer.cpp), so that a run without one never loads libpq.
#include "production/PostgresConnection.h"

extern "C" __attribute__((visibility("default"))) kvw::production::SqlConnection* kvw_open_postgres(
    const char* connectionString)
{
    return new kvw::production::PostgresConnection(connectionString);
}
