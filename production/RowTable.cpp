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

// "($first, $first+1, ...)", count of them.
std::string Placeholders(size_t first, size_t count)
{
    std::string list;
    for (size_t i = first; i < first + count; ++i)
        list += (i == first ? "($" : ", $") + std::to_string(i);
    return list + ")";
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

std::string RowTable::InsertSql(size_t count) const
{
    constexpr size_t kFields = std::size(kRowColumns);
    std::string values;
    for (size_t row = 0; row < count; ++row)
        values += (row == 0 ? "" : ", ") + Placeholders(1 + row * kFields, kFields);
    return "INSERT INTO " + name_ + " (" + ColumnList() + ") VALUES " + values + " ON CONFLICT (id) DO NOTHING";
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

std::string RowTable::FirstSql(size_t count) const
{
    return "SELECT " + ColumnList() + " FROM " + name_ + " ORDER BY seq LIMIT " + std::to_string(count);
}

std::string RowTable::DeleteSql(size_t count) const
{
    return "DELETE FROM " + name_ + " WHERE id IN " + Placeholders(1, count);
}

} // namespace kvw::production
