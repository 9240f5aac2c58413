#pragma once

#include <span>
#include <vector>

#include "production/ProductionRow.h"
#include "production/SqlConnection.h"

namespace kvw::production {

// A column of the record: how a row's field is kept, as text, for the stores and the exports
// alike. A field of a row is added to the record by a line of the column table.
struct RowColumn {
    const char* name;
    const char* sqlType;
    SqlValue (*write)(const ProductionRow& row);
    void (*read)(ProductionRow& row, const SqlValue& field); // nothing for a column only written
    // A column added since the first version: what it holds in the rows kept before it came,
    // an expression over their other columns.
    const char* inEarlierRows = nullptr;

    bool IsText() const;
};

// The columns in their order.
std::span<const RowColumn> RowColumns();

std::vector<SqlValue> FieldsOf(const ProductionRow& row);

// The fields read back from a store, in column order.
ProductionRow RowFromFields(const std::vector<SqlValue>& fields);
std::vector<ProductionRow> RowsFromTable(const SqlTable& table);

// "erase:PASS program:FAIL", "erase:PASS program:CANCEL"
std::string OperationsText(const std::vector<OperationResult>& operations);

} // namespace kvw::production
