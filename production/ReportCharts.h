#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "production/ProductionRow.h"

namespace kvw::production {

// The chips of one hour or one day of the record.
struct YieldPoint {
    std::string period; // "2026-12-20T11" for an hour, "2026-12-20" for a day (UTC)
    uint64_t passed = 0;
    uint64_t failed = 0;

    double YieldPercent() const;
    bool operator==(const YieldPoint&) const = default;
};

// The charts summed row by row, holding a count per hour and per reason, never the rows.
class ChartTally {
public:
    void Add(const ProductionRow& row);

    // The yield of the chip runs over their period, oldest first: per hour when they lie within
    // two days, per day otherwise. Hours or days without a row are left out, and so are
    // cancelled runs.
    std::vector<YieldPoint> YieldOverTime() const;
    // Every reason of the failed rows (of every command, cancels left out) with its count, the
    // largest first (equal counts in text order).
    std::vector<std::pair<std::string, uint64_t>> FailuresByReason() const;

private:
    std::map<std::string, YieldPoint> hours_; // "2026-12-20T11", in time order
    std::map<std::string, uint64_t> reasons_;
};

} // namespace kvw::production
