/*
 * Builds the SQL for one table of rows from the column table, so that creating, inserting and
 * reading agree on the columns and their order. Values go in as numbered parameters, while the
 * table name, column names and counts are written into the text. Only Upgrade runs statements
 * itself; the other methods return text, and the caller has to pass parameters in the order of the
 * placeholders.
 */
#include "production/RowTable.h"

#include <set>

#include "production/RowFields.h"

namespace kvw::production {

namespace {

std::string ColumnList()
{
    std::string list;
    for (const RowColumn& column : RowColumns())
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

std::string ColumnNamesSql(SqlDialect dialect, const std::string& table)
{
    if (dialect == SqlDialect::Sqlite)
        return "SELECT name FROM pragma_table_info('" + table + "')";
    // The name is compared as text here, while Postgres folds unquoted names to lower case in the
    // other statements, so name_ has to be lower case there.
    return "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = '"
        + table + "'";
}

} // namespace

std::string RowTable::CreateSql(SqlDialect dialect) const
{
    // seq keeps the order rows arrived in, for rows of the same millisecond.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + name_ + " (seq "
        + (dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
    for (const RowColumn& column : RowColumns())
        sql += std::string(", ") + column.name + " " + column.sqlType;
    return sql + ")";
}

std::string RowTable::OrderIndexSql() const
{
    return "CREATE INDEX IF NOT EXISTS " + name_ + "_order ON " + name_ + " (time_utc, seq)";
}

StoreStatus RowTable::Upgrade(SqlConnection& connection) const
{
    // A table that does not exist gives no names rather than an error, so CreateSql has to run
    // first.
    auto names = connection.Query(ColumnNamesSql(connection.dialect(), name_));
    if (!names.ok())
        return StoreStatus::FailureOf(names);
    std::set<std::string> present;
    for (const auto& row : names.value())
        if (!row.empty() && row[0])
            present.insert(*row[0]);
    // Column order matters: an expression may use a column added earlier in this loop.
    for (const RowColumn& column : RowColumns()) {
        if (present.contains(column.name) || column.inEarlierRows == nullptr)
            continue;
        // A column added to rows that are there cannot be NOT NULL without a default, and a
        // default would stand for rows a later program forgot: the rows kept get their value.
        std::string type(column.sqlType);
        // Keeps the first word alone: TEXT NOT NULL becomes TEXT, and a type without a space stays
        // whole.
        type = type.substr(0, type.find(' '));
        for (const std::string& sql : { "ALTER TABLE " + name_ + " ADD COLUMN " + column.name + " " + type,
                 "UPDATE " + name_ + " SET " + column.name + " = " + column.inEarlierRows }) {
            auto done = connection.Query(sql);
            if (!done.ok())
                return StoreStatus::FailureOf(done);
        }
    }
    return StoreOk();
}

std::string RowTable::InsertSql(size_t count) const
{
    const size_t fields = RowColumns().size();
    std::string values;
    // Numbering runs on across rows: with 3 fields, 2 rows give ($1, $2, $3), ($4, $5, $6).
    for (size_t row = 0; row < count; ++row)
        values += (row == 0 ? "" : ", ") + Placeholders(1 + row * fields, fields);
    return "INSERT INTO " + name_ + " (" + ColumnList() + ") VALUES " + values + " ON CONFLICT (id) DO NOTHING";
}

std::string RowTable::SelectSql(
    const RowFilter& filter, std::vector<SqlValue>& params, std::optional<size_t> limit) const
{
    std::string where;
    auto condition = [&](const std::string& test) { where += (where.empty() ? " WHERE " : " AND ") + test; };
    // Numbers each value by its place in params: starting from an empty list, since and chip
    // together give $1 and $2, chip alone gives $1.
    auto parameter = [&](const std::string& value) {
        params.push_back(value);
        return "$" + std::to_string(params.size());
    };
    if (filter.since)
        condition("time_utc >= " + parameter(*filter.since));
    // Chip names are ASCII, which lower() folds alike in both databases.
    if (filter.chip)
        condition("lower(chip) = lower(" + parameter(*filter.chip) + ")");
    if (filter.job)
        condition("job = " + parameter(*filter.job));
    // Resumes after a given row: a later time, or the same time and a larger seq. The seq travels
    // as text, so the cast makes it compare as a number.
    if (filter.after) {
        std::string time = parameter(filter.after->timeUtc);
        condition(
            "(time_utc, seq) > (" + time + ", CAST(" + parameter(std::to_string(filter.after->seq)) + " AS BIGINT))");
    }
    std::string sql = "SELECT " + ColumnList() + ", seq FROM " + name_ + where + " ORDER BY time_utc, seq";
    if (limit)
        sql += " LIMIT " + std::to_string(*limit);
    return sql;
}

std::string RowTable::FirstSql(size_t count) const
{
    // Ordered by arrival alone, not by time_utc as in SelectSql; seq is left out, so the values
    // line up with InsertSql's columns.
    return "SELECT " + ColumnList() + " FROM " + name_ + " ORDER BY seq LIMIT " + std::to_string(count);
}

std::string RowTable::DeleteSql(size_t count) const
{
    return "DELETE FROM " + name_ + " WHERE id IN " + Placeholders(1, count);
}

} // namespace kvw::production
