#pragma once

#include <optional>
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

    std::string CreateSql(SqlDialect dialect) const;
    // The index that takes a report's pages in order without sorting the whole table for each.
    std::string OrderIndexSql() const;
    // Adds the columns a table made by an earlier version lacks, filled in its rows as they
    // would have been written; a table of this version is left as it is.
    StoreStatus Upgrade(SqlConnection& connection) const;
    // One statement for count rows, their fields one after another; keeps the first row of an id.
    std::string InsertSql(size_t count = 1) const;
    // The columns of the rows the filter takes, oldest first, and then each row's seq; params
    // receives its values. Without a limit, every row.
    std::string SelectSql(
        const RowFilter& filter, std::vector<SqlValue>& params, std::optional<size_t> limit = std::nullopt) const;
    // The columns of the first count rows in the order they were stored.
    std::string FirstSql(size_t count) const;
    // The rows of count ids.
    std::string DeleteSql(size_t count) const;
    std::string CountSql() const { return "SELECT COUNT(*) FROM " + name_; }

private:
    std::string name_;
};

} // namespace kvw::production
