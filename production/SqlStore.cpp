#include "production/SqlStore.h"

#include <charconv>

#include "production/RowFields.h"
#include "production/SqlTransaction.h"

namespace kvw::production {

namespace {

// Stations of a line that start together must not race to create the same tables.
constexpr const char* kSchemaLockSql = "SELECT pg_advisory_xact_lock(7310)";

constexpr const char* kCountersSql
    = "CREATE TABLE IF NOT EXISTS serial_counters (series TEXT PRIMARY KEY, next_number BIGINT NOT NULL)";

// Every number handed out, whether or not a chip got it: a number lost to a crash or to a reply
// the server could not deliver is on record here as void.
constexpr const char* kIssuedSql = "CREATE TABLE IF NOT EXISTS serial_numbers (series TEXT NOT NULL, "
                                   "number BIGINT NOT NULL, PRIMARY KEY (series, number))";

constexpr const char* kIssueSql = "INSERT INTO serial_numbers (series, number) VALUES ($1, CAST($2 AS BIGINT))";

constexpr const char* kAllocateSql
    = "INSERT INTO serial_counters (series, next_number) VALUES ($1, CAST($2 AS BIGINT) + CAST($3 AS BIGINT)) "
      "ON CONFLICT (series) DO UPDATE SET next_number = serial_counters.next_number + CAST($3 AS BIGINT) "
      "RETURNING next_number - CAST($3 AS BIGINT)";

std::optional<uint64_t> FirstNumber(const SqlTable& table)
{
    if (table.size() != 1 || table[0].size() != 1 || !table[0][0])
        return std::nullopt;
    const std::string& text = *table[0][0];
    uint64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

constexpr const char* kNextSql = "SELECT next_number FROM serial_counters WHERE series = $1";

} // namespace

SqlStore::SqlStore(SqlConnection& connection)
    : connection_(connection)
    , rows_("production_rows")
{
}

StoreStatus SqlStore::EnsureSchema()
{
    if (schemaReady_)
        return StoreOk();
    StoreStatus status = InTransaction(connection_, [this]() -> StoreStatus {
        std::vector<std::string> statements { rows_.CreateSql(connection_.dialect()), kCountersSql, kIssuedSql };
        if (connection_.dialect() == SqlDialect::Postgres)
            statements.insert(statements.begin(), kSchemaLockSql);
        for (const std::string& sql : statements) {
            auto result = connection_.Query(sql);
            if (!result.ok())
                return StoreStatus::FailureOf(result);
        }
        return StoreOk();
    });
    schemaReady_ = status.ok();
    return status;
}

StoreStatus SqlStore::Append(const ProductionRow& row)
{
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return schema;
    auto result = connection_.Query(rows_.InsertSql(), FieldsOf(row));
    if (!result.ok())
        return StoreStatus::FailureOf(result);
    return StoreOk();
}

StoreResult<std::vector<ProductionRow>> SqlStore::Rows(const RowFilter& filter)
{
    using Result = StoreResult<std::vector<ProductionRow>>;
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return Result::FailureOf(schema);
    std::vector<SqlValue> params;
    std::string sql = rows_.SelectSql(filter, params);
    auto table = connection_.Query(sql, params);
    if (!table.ok())
        return Result::FailureOf(table);
    return RowsFromTable(table.value());
}

StoreResult<uint64_t> SqlStore::AllocateSerial(const SerialSeries& series)
{
    using Result = StoreResult<uint64_t>;
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return Result::FailureOf(schema);
    uint64_t number = 0;
    StoreStatus status = InTransaction(connection_, [&]() -> StoreStatus {
        auto table = connection_.Query(
            kAllocateSql, { series.name, std::to_string(series.start), std::to_string(series.step) });
        if (!table.ok())
            return StoreStatus::FailureOf(table);
        auto allocated = FirstNumber(table.value());
        if (!allocated)
            return StoreStatus::Failure(StoreFailure::Failed, "the store gave no serial number");
        if (*allocated > series.last)
            return StoreStatus::Failure(StoreFailure::UsedUp,
                "the serial numbers are used up: the next one, " + std::to_string(*allocated)
                    + ", does not fit the stamp (at most " + std::to_string(series.last) + ")");
        auto issued = connection_.Query(kIssueSql, { series.name, std::to_string(*allocated) });
        if (!issued.ok())
            return StoreStatus::FailureOf(issued);
        number = *allocated;
        return StoreOk();
    });
    if (!status.ok())
        return Result::FailureOf(status);
    return number;
}

StoreResult<uint64_t> SqlStore::NextSerial(const SerialSeries& series)
{
    using Result = StoreResult<uint64_t>;
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return Result::FailureOf(schema);
    auto table = connection_.Query(kNextSql, { series.name });
    if (!table.ok())
        return Result::FailureOf(table);
    if (table.value().empty())
        return series.start;
    auto next = FirstNumber(table.value());
    if (!next)
        return Result::Failure(StoreFailure::Failed, "the store gave no serial number");
    return *next;
}

} // namespace kvw::production
