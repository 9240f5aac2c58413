#include "production/SqlStore.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

#include "production/NextSerialFunction.h"
#include "production/RowFields.h"
#include "production/SqlTransaction.h"

namespace kvw::production {

namespace {

// Two administrators that set up one server at once must not race to create the same tables.
constexpr const char* kSchemaLockSql = "SELECT pg_advisory_xact_lock(7310)";

// The version of the tables: 1 counted serial numbers per whole setting text (serial_counters),
// 2 per series (serial_series), 3 takes a line server's numbers through kvw_next_serial, 4 has
// each row name its production job and the SHA-256 of the job and of the image. A version is
// written only once its tables are all there. The station's own file has no function
// and stays at 2, so that an earlier program still opens it: the rows' result column, which tells
// a cancel from a failure, and the job's columns are added on opening and may be empty, as an
// earlier program leaves them.
constexpr int CurrentVersion(SqlDialect dialect)
{
    return dialect == SqlDialect::Postgres ? 4 : 2;
}
constexpr const char* kVersionTableSql = "CREATE TABLE IF NOT EXISTS store_schema (version INTEGER NOT NULL)";
constexpr const char* kVersionSql = "SELECT MAX(version) FROM store_schema";
constexpr const char* kFirstVersionSql = "INSERT INTO store_schema (version) VALUES (CAST($1 AS INTEGER))";
constexpr const char* kNewVersionSql = "UPDATE store_schema SET version = CAST($1 AS INTEGER)";
constexpr const char* kHasVersionTableSql = "SELECT to_regclass('store_schema') IS NOT NULL";

// Where store init puts the tables, as an identifier in SQL.
constexpr const char* kSchemaNameSql = "SELECT quote_ident(current_schema())";

constexpr const char* kInitHint = "its administrator sets it up with kvw7310-cli store init --store CONNECTION";

// The counters of the earlier schema, one per whole setting text ("0x1FF0:4:bcd:1000:1"): no
// longer moved, only read, so that a series new here starts past every number they handed out
// at its place.
constexpr const char* kOldCountersSql
    = "CREATE TABLE IF NOT EXISTS serial_counters (series TEXT PRIMARY KEY, next_number BIGINT NOT NULL)";

// A series' settings are fixed at its first use, with its next number.
constexpr const char* kSeriesTableSql = "CREATE TABLE IF NOT EXISTS serial_series (series TEXT PRIMARY KEY, "
                                        "format TEXT NOT NULL, step BIGINT NOT NULL, next_number BIGINT NOT NULL)";

// Every number handed out, whether or not a chip got it: a number lost to a crash or to a reply
// the server could not deliver is on record here as void.
constexpr const char* kIssuedSql = "CREATE TABLE IF NOT EXISTS serial_numbers (series TEXT NOT NULL, "
                                   "number BIGINT NOT NULL, PRIMARY KEY (series, number))";

constexpr const char* kIssueSql = "INSERT INTO serial_numbers (series, number) VALUES ($1, CAST($2 AS BIGINT))";

constexpr const char* kSeriesSql = "SELECT format, step, next_number FROM serial_series WHERE series = $1";

constexpr const char* kCreateSeriesSql
    = "INSERT INTO serial_series (series, format, step, next_number) "
      "VALUES ($1, $2, CAST($3 AS BIGINT), CAST($4 AS BIGINT)) ON CONFLICT (series) DO NOTHING RETURNING series";

// SQLite numbers the parameters in the order they first appear.
constexpr const char* kMoveSeriesSql = "UPDATE serial_series SET next_number = CAST($1 AS BIGINT) WHERE series = $2";

// The first number past those the earlier schema handed out at the place ($1 "0x1FF0:4:%").
constexpr const char* kOldFloorSql
    = "SELECT MAX(floor) FROM (SELECT MAX(number) + 1 AS floor FROM serial_numbers WHERE series LIKE $1 "
      "UNION ALL SELECT MAX(next_number) FROM serial_counters WHERE series LIKE $1) AS floors";

std::optional<uint64_t> NumberIn(const SqlValue& cell)
{
    if (!cell)
        return std::nullopt;
    uint64_t number = 0;
    auto [end, error] = std::from_chars(cell->data(), cell->data() + cell->size(), number);
    if (error != std::errc() || end != cell->data() + cell->size())
        return std::nullopt;
    return number;
}

std::string UsedUp(uint64_t number, const SerialSeries& series)
{
    return "the serial numbers are used up: the next one, " + std::to_string(number)
        + ", does not fit the stamp (at most " + std::to_string(series.last) + ")";
}

// Where a kept series stands, and what this request makes of it.
SerialAllocation Continuing(const SerialSeries& series, uint64_t next)
{
    if (series.start < next)
        return { next, SeriesMove::Continued, next };
    return { series.start, series.start > next ? SeriesMove::MovedForward : SeriesMove::Kept, next };
}

} // namespace

SqlStore::SqlStore(SqlConnection& connection, std::string whenUnusable)
    : connection_(connection)
    , whenUnusable_(std::move(whenUnusable))
    , rows_("production_rows")
{
}

StoreStatus SqlStore::EnsureSchema()
{
    if (schemaReady_)
        return StoreOk();
    // The station's own file makes itself; a line's server is set up by its administrator, so
    // that a station's role needs no right to change its tables.
    StoreStatus status = connection_.dialect() == SqlDialect::Sqlite ? Initialize() : CheckSchema();
    schemaReady_ = status.ok();
    return status;
}

StoreResult<int> SqlStore::SchemaVersion()
{
    auto table = connection_.Query(kVersionSql);
    if (!table.ok())
        return StoreResult<int>::FailureOf(table);
    std::optional<uint64_t> version;
    if (table.value().size() == 1 && table.value()[0].size() == 1)
        version = NumberIn(table.value()[0][0]);
    return static_cast<int>(version.value_or(0));
}

StoreStatus SqlStore::CheckSchema()
{
    auto present = connection_.Query(kHasVersionTableSql);
    if (!present.ok())
        return StoreStatus::FailureOf(present);
    if (present.value().size() != 1 || present.value()[0].size() != 1 || present.value()[0][0] != "t")
        return StoreStatus::Failure(
            StoreFailure::Failed, std::string("the production server holds no production record yet: ") + kInitHint);
    auto version = SchemaVersion();
    if (!version.ok())
        return StoreStatus::FailureOf(version);
    const int current = CurrentVersion(connection_.dialect());
    if (version.value() < current)
        return StoreStatus::Failure(StoreFailure::Failed,
            "the production server's record is of an earlier version (" + std::to_string(version.value())
                + "): " + kInitHint);
    if (version.value() > current)
        return StoreStatus::Failure(StoreFailure::Refused,
            "the production server's record is of a later version (" + std::to_string(version.value())
                + ") than this program knows (" + std::to_string(current) + "): update the program");
    return StoreOk();
}

StoreStatus SqlStore::Initialize()
{
    return InTransaction(connection_, [this]() -> StoreStatus {
        std::vector<std::string> statements { rows_.CreateSql(connection_.dialect()), kOldCountersSql, kSeriesTableSql,
            kIssuedSql, kVersionTableSql };
        if (connection_.dialect() == SqlDialect::Postgres) {
            auto schema = connection_.Query(kSchemaNameSql);
            if (!schema.ok() || schema.value().size() != 1 || schema.value()[0].size() != 1 || !schema.value()[0][0])
                return schema.ok() ? StoreStatus::Failure(StoreFailure::Failed, "the server named no schema to use")
                                   : StoreStatus::FailureOf(schema);
            statements.insert(statements.begin(), kSchemaLockSql);
            statements.push_back(NextSerialFunctionSql(*schema.value()[0][0]));
            statements.push_back(kNextSerialRevokeSql);
        }
        for (const std::string& sql : statements) {
            auto result = connection_.Query(sql);
            if (!result.ok())
                return StoreStatus::FailureOf(result);
        }
        if (StoreStatus upgraded = rows_.Upgrade(connection_); !upgraded.ok())
            return upgraded;
        if (auto indexed = connection_.Query(rows_.OrderIndexSql()); !indexed.ok())
            return StoreStatus::FailureOf(indexed);
        auto version = SchemaVersion();
        if (!version.ok())
            return StoreStatus::FailureOf(version);
        const int current = CurrentVersion(connection_.dialect());
        if (version.value() > current)
            return StoreStatus::Failure(StoreFailure::Refused,
                "the record is of a later version (" + std::to_string(version.value()) + ") than this program knows ("
                    + std::to_string(current) + "): update the program");
        if (version.value() == current)
            return StoreOk();
        auto written
            = connection_.Query(version.value() == 0 ? kFirstVersionSql : kNewVersionSql, { std::to_string(current) });
        return written.ok() ? StoreOk() : StoreStatus::FailureOf(written);
    });
}

StoreStatus SqlStore::Ready()
{
    StoreStatus status = EnsureSchema();
    if (status.ok())
        status = connection_.CanWrite();
    // A full disk says how to recover itself: a new file would find no room either.
    if (status.ok() || whenUnusable_.empty() || status.kind() == StoreFailure::Full)
        return status;
    return StoreStatus::Failure(status.kind(), status.text() + "; " + whenUnusable_);
}

StoreStatus SqlStore::Append(const ProductionRow& row)
{
    return AppendAll({ row });
}

StoreStatus SqlStore::AppendAll(const std::vector<ProductionRow>& rows)
{
    StoreStatus schema = EnsureSchema();
    if (!schema.ok() || rows.empty())
        return schema;
    std::vector<SqlValue> fields;
    for (const ProductionRow& row : rows)
        std::ranges::move(FieldsOf(row), std::back_inserter(fields));
    auto result = connection_.Query(rows_.InsertSql(rows.size()), fields);
    if (!result.ok())
        return StoreStatus::FailureOf(result);
    return StoreOk();
}

StoreResult<RowPage> SqlStore::Page(const RowFilter& filter, size_t limit)
{
    using Result = StoreResult<RowPage>;
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return Result::FailureOf(schema);
    std::vector<SqlValue> params;
    std::string sql = rows_.SelectSql(filter, params, limit);
    auto table = connection_.Query(sql, params);
    if (!table.ok())
        return Result::FailureOf(table);
    RowPage page;
    page.rows = RowsFromTable(table.value());
    if (!page.rows.empty()) {
        auto seq = NumberIn(table.value().back().at(RowColumns().size()));
        if (!seq)
            return Result::Failure(StoreFailure::Corrupt, "a row of the record has no place in its order");
        page.last = RowPosition { page.rows.back().timeUtc, static_cast<int64_t>(*seq) };
    }
    return page;
}

StoreResult<std::optional<SqlStore::KeptSeries>> SqlStore::FindSeries(const SerialSeries& series, bool forUpdate)
{
    using Result = StoreResult<std::optional<KeptSeries>>;
    // SQLite's transaction holds the write lock already; PostgreSQL locks the one row.
    std::string sql = kSeriesSql;
    if (forUpdate && connection_.dialect() == SqlDialect::Postgres)
        sql += " FOR UPDATE";
    auto table = connection_.Query(sql, { series.name });
    if (!table.ok())
        return Result::FailureOf(table);
    if (table.value().empty())
        return std::optional<KeptSeries> {};
    const auto& row = table.value()[0];
    auto step = row.size() == 3 ? NumberIn(row[1]) : std::nullopt;
    auto next = row.size() == 3 ? NumberIn(row[2]) : std::nullopt;
    if (!step || !next || !row[0])
        return Result::Failure(StoreFailure::Corrupt, "the store's serial series " + series.name + " does not read");
    return std::optional<KeptSeries> { KeptSeries { *row[0], *step, *next } };
}

StoreResult<uint64_t> SqlStore::FirstNumber(const SerialSeries& series)
{
    auto table = connection_.Query(kOldFloorSql, { series.place + ":%" });
    if (!table.ok())
        return StoreResult<uint64_t>::FailureOf(table);
    std::optional<uint64_t> floor;
    if (table.value().size() == 1 && table.value()[0].size() == 1)
        floor = NumberIn(table.value()[0][0]);
    return std::max(series.start, floor.value_or(0));
}

StoreResult<SerialAllocation> SqlStore::AllocateSerial(const SerialSeries& series)
{
    using Result = StoreResult<SerialAllocation>;
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return Result::FailureOf(schema);
    if (connection_.dialect() == SqlDialect::Postgres)
        return TakeOnServer(series);
    SerialAllocation allocation;
    StoreStatus status = InTransaction(connection_, [&]() -> StoreStatus {
        auto taken = Take(series);
        if (!taken.ok())
            return StoreStatus::FailureOf(taken);
        allocation = taken.value();
        auto issued = connection_.Query(kIssueSql, { series.name, std::to_string(allocation.number) });
        return issued.ok() ? StoreOk() : StoreStatus::FailureOf(issued);
    });
    if (!status.ok())
        return Result::FailureOf(status);
    return allocation;
}

StoreResult<SerialAllocation> SqlStore::Take(const SerialSeries& series)
{
    using Result = StoreResult<SerialAllocation>;
    auto kept = FindSeries(series, true);
    if (!kept.ok())
        return Result::FailureOf(kept);
    if (!kept.value()) {
        auto first = FirstNumber(series);
        if (!first.ok())
            return Result::FailureOf(first);
        if (first.value() > series.last)
            return Result::Failure(StoreFailure::UsedUp, UsedUp(first.value(), series));
        auto created = connection_.Query(kCreateSeriesSql,
            { series.name, series.format, std::to_string(series.step), std::to_string(first.value() + series.step) });
        if (!created.ok())
            return Result::FailureOf(created);
        if (!created.value().empty())
            return SerialAllocation { first.value(), SeriesMove::Created, first.value() };
        // Another station created it a moment ago: go on from where it left it.
        kept = FindSeries(series, true);
        if (!kept.ok() || !kept.value())
            return kept.ok() ? Result::Failure(StoreFailure::Failed, "the store lost serial series " + series.name)
                             : Result::FailureOf(kept);
    }
    const KeptSeries& found = *kept.value();
    std::string mismatch = SeriesMismatch(series, found.format, found.step);
    if (!mismatch.empty())
        return Result::Failure(StoreFailure::Refused, mismatch);
    SerialAllocation allocation = Continuing(series, found.next);
    if (allocation.number > series.last)
        return Result::Failure(StoreFailure::UsedUp, UsedUp(allocation.number, series));
    auto moved = connection_.Query(kMoveSeriesSql, { std::to_string(allocation.number + series.step), series.name });
    if (!moved.ok())
        return Result::FailureOf(moved);
    return allocation;
}

StoreResult<SerialAllocation> SqlStore::TakeOnServer(const SerialSeries& series)
{
    using Result = StoreResult<SerialAllocation>;
    // The server's numbers are BIGINT: a wider stamp ends there.
    const uint64_t last = std::min<uint64_t>(series.last, std::numeric_limits<int64_t>::max());
    auto table = connection_.Query(kNextSerialCallSql,
        { series.name, series.place + ":%", series.format, std::to_string(series.step), std::to_string(series.start),
            std::to_string(last) });
    if (!table.ok())
        return Result::FailureOf(table);
    const SqlTable& rows = table.value();
    auto number = rows.size() == 1 && rows[0].size() == 6 ? NumberIn(rows[0][0]) : std::nullopt;
    auto step = number ? NumberIn(rows[0][3]) : std::nullopt;
    auto next = number ? NumberIn(rows[0][4]) : std::nullopt;
    if (!number || !step || !next || !rows[0][2])
        return Result::Failure(StoreFailure::Corrupt, "the store's serial series " + series.name + " does not read");
    std::string mismatch = SeriesMismatch(series, *rows[0][2], *step);
    if (!mismatch.empty())
        return Result::Failure(StoreFailure::Refused, mismatch);
    if (rows[0][1] != "t")
        return Result::Failure(StoreFailure::UsedUp, UsedUp(*number, series));
    if (rows[0][5] == "t")
        return SerialAllocation { *number, SeriesMove::Created, *number };
    return SerialAllocation { *number, Continuing(series, *next).move, *next };
}

StoreResult<uint64_t> SqlStore::NextSerial(const SerialSeries& series)
{
    using Result = StoreResult<uint64_t>;
    StoreStatus schema = EnsureSchema();
    if (!schema.ok())
        return Result::FailureOf(schema);
    auto kept = FindSeries(series, false);
    if (!kept.ok())
        return Result::FailureOf(kept);
    if (!kept.value())
        return FirstNumber(series);
    std::string mismatch = SeriesMismatch(series, kept.value()->format, kept.value()->step);
    if (!mismatch.empty())
        return Result::Failure(StoreFailure::Refused, mismatch);
    return Continuing(series, kept.value()->next).number;
}

} // namespace kvw::production
