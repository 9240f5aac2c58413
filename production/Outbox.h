#pragma once

#include <vector>

#include "production/ProductionRow.h"
#include "production/RowTable.h"
#include "production/StoreResult.h"

namespace kvw::production {

class SqliteConnection;

// Rows on their way to the line's server, kept in the station's own database until the server
// has them, so that neither a server that is down nor a crash loses one.
class Outbox {
public:
    explicit Outbox(SqliteConnection& local);

    // Whether a row could be kept now.
    StoreStatus Ready();
    StoreStatus Keep(const ProductionRow& row);
    // The rows the filter takes, oldest first, marked as waiting.
    StoreResult<std::vector<ProductionRow>> Waiting(const RowFilter& filter = {});
    StoreStatus Forget(const std::string& id);
    StoreResult<uint64_t> Count();

private:
    StoreStatus EnsureTable();

    SqliteConnection& local_;
    RowTable table_;
    bool tableReady_ = false;
};

} // namespace kvw::production
