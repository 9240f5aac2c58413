#pragma once

#include <vector>

#include "production/ProductionRow.h"
#include "production/SqlConnection.h"

namespace kvw::production {

// A row's fields in column order, as text, for the stores and the CSV export alike.
struct RowColumn {
    const char* name;
    const char* sqlType;
};

inline constexpr RowColumn kRowColumns[] = {
    { "id", "TEXT NOT NULL UNIQUE" },
    { "time_utc", "TEXT NOT NULL" },
    { "station", "TEXT NOT NULL" },
    { "port", "TEXT NOT NULL" },
    { "firmware", "TEXT NOT NULL" },
    { "chip", "TEXT NOT NULL" },
    { "file_name", "TEXT NOT NULL" },
    { "file_size", "BIGINT NOT NULL" },
    { "checksum", "BIGINT NOT NULL" },
    { "config_value", "BIGINT NOT NULL" },
    { "kind", "TEXT NOT NULL" },
    { "operations", "TEXT NOT NULL" },
    { "passed", "BIGINT NOT NULL" },
    { "duration_ms", "BIGINT NOT NULL" },
    { "failure_reason", "TEXT NOT NULL" },
    { "serial", "BIGINT" },
    // Added later: a table of an earlier version gains them, its rows left empty.
    { "job", "TEXT NOT NULL DEFAULT ''" },
    { "job_sha256", "TEXT NOT NULL DEFAULT ''" },
    { "image_sha256", "TEXT NOT NULL DEFAULT ''" },
};

std::vector<SqlValue> FieldsOf(const ProductionRow& row);

// The fields read back from a store, in column order.
ProductionRow RowFromFields(const std::vector<SqlValue>& fields);
std::vector<ProductionRow> RowsFromTable(const SqlTable& table);

// "erase:PASS program:FAIL"
std::string OperationsText(const std::vector<OperationResult>& operations);

} // namespace kvw::production
