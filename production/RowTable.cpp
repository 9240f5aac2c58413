#include "production/RowTable.h"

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
    return "SELECT " + ColumnList() + " FROM " + name_ + where + " ORDER BY time_utc, seq";
}

std::string RowTable::DeleteSql() const
{
    return "DELETE FROM " + name_ + " WHERE id = $1";
}

} // namespace kvw::production
