#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "production/ProductionRow.h"
#include "production/SerialSeries.h"
#include "production/StoreResult.h"

namespace kvw::production {

// Where a row stands in the record's order: its time, then the order the rows arrived in.
struct RowPosition {
    std::string timeUtc;
    int64_t seq = 0;
};

// Which rows a report takes.
struct RowFilter {
    std::optional<std::string> since; // "2026-12-20" or a full time; rows at or after it
    std::optional<std::string> chip; // in any case
    std::optional<std::string> job; // the rows of this production job
    std::optional<RowPosition> after; // only the rows past this one
};

// A part of the rows a filter takes, and where the next part begins.
struct RowPage {
    std::vector<ProductionRow> rows;
    std::optional<RowPosition> last; // the last row's; nothing for an empty page
};

// How many rows a report holds at once, whatever the size of the record.
inline constexpr size_t kRowsPerPage = 1000;

// Where the production record is kept.
class ProductionStore {
public:
    virtual ~ProductionStore() = default;

    // Stores the row whole in one transaction, or not at all; a row whose id is already stored
    // stays as it is, so sending one twice stores it once.
    virtual StoreStatus Append(const ProductionRow& row) = 0;

    // The first rows the filter takes, oldest first, at most limit of them. Each page is a call
    // of its own, bounded as every call is, and holds nothing open between pages.
    virtual StoreResult<RowPage> Page(const RowFilter& filter, size_t limit) = 0;

    // Gives every row the filter takes to visit, oldest first, a page at a time: the memory it
    // takes does not grow with the record.
    StoreStatus EachRow(
        RowFilter filter, const std::function<void(const ProductionRow&)>& visit, size_t perPage = kRowsPerPage);
    // The rows the filter takes, oldest first, all held at once: for a record known to be small.
    StoreResult<std::vector<ProductionRow>> Rows(const RowFilter& filter);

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
