#pragma once

#include <string>

#include "production/ProductionStore.h"
#include "production/SqlConnection.h"

namespace kvw::production {

// The statements on one table of rows (the record, or the outbox of rows waiting for the server).
class RowTable {
public:
    explicit RowTable(std::string name)
        : name_(std::move(name))
    {
    }

    // Creates the table, or adds to a table of an earlier version the columns it lacks.
    StoreStatus Create(SqlConnection& connection) const;
    // Keeps the first row of an id.
    std::string InsertSql() const;
    // The columns of the rows the filter takes, oldest first; params receives its values.
    std::string SelectSql(const RowFilter& filter, std::vector<SqlValue>& params) const;
    std::string DeleteSql() const;
    std::string CountSql() const { return "SELECT COUNT(*) FROM " + name_; }

private:
    std::string CreateSql(SqlDialect dialect) const;
    // The names of the table's columns, one a row.
    std::string ColumnNamesSql(SqlDialect dialect) const;

    std::string name_;
};

} // namespace kvw::production
