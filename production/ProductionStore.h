#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/ProductionRow.h"
#include "production/SerialSeries.h"
#include "production/StoreResult.h"

namespace kvw::production {

// Which rows a report takes.
struct RowFilter {
    std::optional<std::string> since; // "2026-12-20" or a full time; rows at or after it
    std::optional<std::string> chip;
    std::optional<std::string> job; // the rows of this production job
};

// Where the production record is kept.
class ProductionStore {
public:
    virtual ~ProductionStore() = default;

    // Stores the row whole in one transaction, or not at all; a row whose id is already stored
    // stays as it is, so sending one twice stores it once.
    virtual StoreStatus Append(const ProductionRow& row) = 0;

    // The rows the filter takes, oldest first.
    virtual StoreResult<std::vector<ProductionRow>> Rows(const RowFilter& filter) = 0;

    // The series' next number (or the start asked, when that lies ahead), moved past and noted
    // as handed out in the same transaction: once handed out, a number is never handed out
    // again, whatever happens to the chip or the program afterwards. A series kept with another
    // format or step refuses, naming its own.
    virtual StoreResult<SerialAllocation> AllocateSerial(const SerialSeries& series) = 0;

    // The number the next allocation would give, as the store stands now (another station may
    // take it first), or why it would refuse; nothing is handed out.
    virtual StoreResult<uint64_t> NextSerial(const SerialSeries& series) = 0;

    // Whether a row could be stored now, asked before a chip is touched: what is wrong and how
    // to recover when it could not. A line's server that is away is no reason (its rows wait).
    virtual StoreStatus Ready() = 0;
    // From any thread: every call now waiting for the line's server returns at once, failed as
    // stopped; later calls go on. A store that never waits on the network has nothing to end.
    virtual void ReleaseWaiting() { }

    // A Refused failure when no call of this store can succeed (a store this build cannot use).
    virtual StoreStatus Refusal() const { return StoreOk(); }
};

} // namespace kvw::production
