#include "production/RowTable.h"

#include <set>

#include "production/RowFields.h"

namespace kvw::production {

namespace {

std::string ColumnList()
{
    std::string list;
    for (const RowColumn& column : kRowColumns)
        list += std::string(list.empty() ? "" : ", ") + column.name;
    return list;
}

std::string Placeholders()
{
    std::string list;
    for (size_t i = 1; i <= std::size(kRowColumns); ++i)
        list += (i == 1 ? "$" : ", $") + std::to_string(i);
    return list;
}

} // namespace

std::string RowTable::CreateSql(SqlDialect dialect) const
{
    // seq keeps the order rows arrived in, for rows of the same millisecond.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + name_ + " (seq "
        + (dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
    for (const RowColumn& column : kRowColumns)
        sql += std::string(", ") + column.name + " " + column.sqlType;
    return sql + ")";
}

std::string RowTable::ColumnNamesSql(SqlDialect dialect) const
{
    if (dialect == SqlDialect::Sqlite)
        return "SELECT name FROM pragma_table_info('" + name_ + "')";
    return "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = '"
        + name_ + "'";
}

StoreStatus RowTable::Create(SqlConnection& connection) const
{
    if (auto created = connection.Query(CreateSql(connection.dialect())); !created.ok())
        return StoreStatus::FailureOf(created);
    auto names = connection.Query(ColumnNamesSql(connection.dialect()));
    if (!names.ok())
        return StoreStatus::FailureOf(names);
    std::set<std::string> present;
    for (const auto& cells : names.value())
        present.insert(cells.at(0).value_or(""));
    for (const RowColumn& column : kRowColumns) {
        if (present.contains(column.name))
            continue;
        auto added = connection.Query("ALTER TABLE " + name_ + " ADD COLUMN " + column.name + " " + column.sqlType);
        if (!added.ok())
            return StoreStatus::FailureOf(added);
    }
    return StoreOk();
}

std::string RowTable::InsertSql() const
{
    return "INSERT INTO " + name_ + " (" + ColumnList() + ") VALUES (" + Placeholders()
        + ") ON CONFLICT (id) DO NOTHING";
}

std::string RowTable::SelectSql(const RowFilter& filter, std::vector<SqlValue>& params) const
{
    std::string where;
    auto condition = [&](const char* test, const std::string& value) {
        params.push_back(value);
        where += (where.empty() ? " WHERE " : " AND ") + std::string(test) + " $" + std::to_string(params.size());
    };
    if (filter.since)
        condition("time_utc >=", *filter.since);
    if (filter.chip)
        condition("chip =", *filter.chip);
    if (filter.job)
        condition("job =", *filter.job);
    return "SELECT " + ColumnList() + " FROM " + name_ + where + " ORDER BY time_utc, seq";
}

std::string RowTable::DeleteSql() const
{
    return "DELETE FROM " + name_ + " WHERE id = $1";
}

} // namespace kvw::production
