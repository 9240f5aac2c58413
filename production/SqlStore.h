#pragma once

#include "production/ProductionStore.h"
#include "production/RowTable.h"
#include "production/SqlConnection.h"

namespace kvw::production {

// The production record in a database: the local SQLite file of one station or the PostgreSQL
// server of a line. The tables are created on first use.
class SqlStore : public ProductionStore {
public:
    explicit SqlStore(SqlConnection& connection);

    StoreStatus Append(const ProductionRow& row) override;
    StoreResult<std::vector<ProductionRow>> Rows(const RowFilter& filter) override;
    StoreResult<uint64_t> AllocateSerial(const SerialSeries& series) override;
    StoreResult<uint64_t> NextSerial(const SerialSeries& series) override;

private:
    StoreStatus EnsureSchema();

    SqlConnection& connection_;
    RowTable rows_;
    bool schemaReady_ = false;
};

} // namespace kvw::production
