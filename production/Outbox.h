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
    // The first count rows in the order they were kept, for the sender to take a batch at a time.
    StoreResult<std::vector<ProductionRow>> Oldest(size_t count);
    // The server has them.
    StoreStatus Forget(const std::vector<ProductionRow>& rows);
    StoreResult<uint64_t> Count();

private:
    StoreStatus EnsureTable();

    SqliteConnection& local_;
    RowTable table_;
    bool tableReady_ = false;
};

} // namespace kvw::production
