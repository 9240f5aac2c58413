/*
 * Keeps rows in a table of the station's own database between Keep and Forget. Each public call
 * first goes through EnsureTable, which creates and upgrades the table once, and returns that
 * failure if it fails. Sending takes rows with Oldest and removes them with Forget; reading alone
 * removes nothing. The class has no lock, so callers must take turns.
 */
#include "production/Outbox.h"

#include "production/RowFields.h"
#include "production/SqliteConnection.h"

namespace kvw::production {

namespace {

// For statements whose rows do not matter: keeps the success or the failure and drops the table.
StoreStatus StatusOf(const StoreResult<SqlTable>& result)
{
    return result.ok() ? StoreOk() : StoreStatus::FailureOf(result);
}

} // namespace

Outbox::Outbox(SqliteConnection& local)
    : local_(local)
    , table_("outbox_rows")
{
}

StoreStatus Outbox::EnsureTable()
{
    if (tableReady_)
        return StoreOk();
    // The table is created before it is upgraded, and a failed creation skips the upgrade.
    StoreStatus status = StatusOf(local_.Query(table_.CreateSql(SqlDialect::Sqlite)));
    if (status.ok()) // rows an earlier version kept wait with its columns
        status = table_.Upgrade(local_);
    // Set only on success, so after a failure the next call tries both steps again.
    tableReady_ = status.ok();
    return status;
}

StoreStatus Outbox::Ready()
{
    StoreStatus table = EnsureTable();
    // A table that exists does not prove that the disk still takes writes, so that is asked each
    // time.
    return table.ok() ? local_.CanWrite() : table;
}

StoreStatus Outbox::Keep(const ProductionRow& row)
{
    StoreStatus table = EnsureTable();
    return table.ok() ? StatusOf(local_.Query(table_.InsertSql(), FieldsOf(row))) : table;
}

StoreResult<std::vector<ProductionRow>> Outbox::Waiting(const RowFilter& filter)
{
    using Result = StoreResult<std::vector<ProductionRow>>;
    StoreStatus table = EnsureTable();
    if (!table.ok())
        return Result::FailureOf(table);
    std::vector<SqlValue> params;
    // SelectSql gets params to fill for the filter and Query reads the same vector, so Query has
    // to take it by reference.
    auto found = local_.Query(table_.SelectSql(filter, params), params);
    if (!found.ok())
        return Result::FailureOf(found);
    std::vector<ProductionRow> rows = RowsFromTable(found.value());
    for (ProductionRow& row : rows)
        row.waiting = true;
    return rows;
}

StoreResult<uint64_t> Outbox::Count()
{
    using Result = StoreResult<uint64_t>;
    StoreStatus table = EnsureTable();
    if (!table.ok())
        return Result::FailureOf(table);
    auto counted = local_.Query(table_.CountSql());
    if (!counted.ok())
        return Result::FailureOf(counted);
    const SqlTable& rows = counted.value();
    // A count is one row with one cell that is not null; anything else is a failure, so that it
    // cannot pass for an empty outbox.
    if (rows.size() != 1 || rows[0].size() != 1 || !rows[0][0])
        return Result::Failure(StoreFailure::Failed, "the outbox gave no count");
    return std::stoull(*rows[0][0]);
}

StoreResult<std::vector<ProductionRow>> Outbox::Oldest(size_t count)
{
    using Result = StoreResult<std::vector<ProductionRow>>;
    StoreStatus table = EnsureTable();
    if (!table.ok())
        return Result::FailureOf(table);
    auto found = local_.Query(table_.FirstSql(count));
    if (!found.ok())
        return Result::FailureOf(found);
    // Unlike Waiting, leaves the rows unmarked: these are on their way to the server.
    return RowsFromTable(found.value());
}

StoreStatus Outbox::Forget(const std::vector<ProductionRow>& rows)
{
    StoreStatus table = EnsureTable();
    // No rows is a success without a statement, as a DELETE would have no ids to name.
    if (!table.ok() || rows.empty())
        return table;
    std::vector<SqlValue> ids;
    for (const ProductionRow& row : rows)
        ids.push_back(row.id);
    // The statement is made for as many ids as are bound: 250 rows give 250 of each.
    return StatusOf(local_.Query(table_.DeleteSql(ids.size()), ids));
}

} // namespace kvw::production
