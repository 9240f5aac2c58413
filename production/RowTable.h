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

    std::string CreateSql(SqlDialect dialect) const;
    // One statement for count rows, their fields one after another; keeps the first row of an id.
    std::string InsertSql(size_t count = 1) const;
    // The columns of the rows the filter takes, oldest first; params receives its values.
    std::string SelectSql(const RowFilter& filter, std::vector<SqlValue>& params) const;
    // The columns of the first count rows in the order they were stored.
    std::string FirstSql(size_t count) const;
    // The rows of count ids.
    std::string DeleteSql(size_t count) const;
    std::string CountSql() const { return "SELECT COUNT(*) FROM " + name_; }

private:
    std::string name_;
};

} // namespace kvw::production
