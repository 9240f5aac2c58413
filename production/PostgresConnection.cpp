#include "production/PostgresConnection.h"

#include <libpq-fe.h>

#include <memory>

namespace kvw::production {

namespace {

// An unreachable server must not hold a station up for long; a connection string that names
// its own connect_timeout wins.
constexpr const char* kConnectTimeoutSeconds = "5";

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string MessageOf(pg_conn* connection)
{
    std::string message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "the server gave no reason" : message;
}

} // namespace

PostgresConnection::PostgresConnection(std::string connectionString)
    : connectionString_(std::move(connectionString))
{
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(connection_);
}

bool PostgresConnection::EnsureConnected(std::string& error)
{
    if (connection_ && PQstatus(connection_) == CONNECTION_OK)
        return true;
    PQfinish(connection_);
    const char* keywords[] = { "connect_timeout", "dbname", nullptr };
    const char* values[] = { kConnectTimeoutSeconds, connectionString_.c_str(), nullptr };
    connection_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(connection_) == CONNECTION_OK) {
        PQsetNoticeProcessor(
            connection_, [](void*, const char*) {}, nullptr);
        return true;
    }
    error = "cannot reach the production server: " + MessageOf(connection_);
    PQfinish(connection_);
    connection_ = nullptr;
    return false;
}

StoreResult<SqlTable> PostgresConnection::Query(const std::string& sql, const std::vector<SqlValue>& params)
{
    std::string error;
    if (!EnsureConnected(error))
        return StoreResult<SqlTable>::Failure(StoreFailure::Unreachable, error);
    std::vector<const char*> values;
    for (const SqlValue& param : params)
        values.push_back(param ? param->c_str() : nullptr);
    Result result(PQexecParams(
        connection_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        return StoreResult<SqlTable>::Failure(
            PQstatus(connection_) == CONNECTION_OK ? StoreFailure::Failed : StoreFailure::Unreachable,
            "production server: " + MessageOf(connection_));
    SqlTable table;
    int rows = PQntuples(result.get());
    int columns = PQnfields(result.get());
    for (int r = 0; r < rows; ++r) {
        auto& row = table.emplace_back();
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result.get(), r, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(
                    std::string(PQgetvalue(result.get(), r, c), static_cast<size_t>(PQgetlength(result.get(), r, c))));
        }
    }
    return table;
}

} // namespace kvw::production
