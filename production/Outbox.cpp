#include "production/Outbox.h"

#include "production/RowFields.h"
#include "production/SqliteConnection.h"

namespace kvw::production {

namespace {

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
    StoreStatus status = StatusOf(local_.Query(table_.CreateSql(SqlDialect::Sqlite)));
    tableReady_ = status.ok();
    return status;
}

StoreStatus Outbox::Keep(const ProductionRow& row)
{
    StoreStatus table = EnsureTable();
    return table.ok() ? StatusOf(local_.Query(table_.InsertSql(), FieldsOf(row))) : table;
}

StoreResult<std::vector<ProductionRow>> Outbox::Waiting()
{
    using Result = StoreResult<std::vector<ProductionRow>>;
    StoreStatus table = EnsureTable();
    if (!table.ok())
        return Result::FailureOf(table);
    std::vector<SqlValue> params;
    auto found = local_.Query(table_.SelectSql({}, params), params);
    if (!found.ok())
        return Result::FailureOf(found);
    return RowsFromTable(found.value());
}

StoreStatus Outbox::Forget(const std::string& id)
{
    StoreStatus table = EnsureTable();
    return table.ok() ? StatusOf(local_.Query(table_.DeleteSql(), { id })) : table;
}

} // namespace kvw::production
