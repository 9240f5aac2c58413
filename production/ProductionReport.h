#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "production/ProductionRow.h"

namespace kvw::production {

// One chip and file of the report.
struct ReportLine {
    std::string chip;
    std::string fileName;
    uint64_t passed = 0;
    uint64_t failed = 0;
    // The most frequent reasons of the failures with their counts, most frequent first.
    std::vector<std::pair<std::string, uint64_t>> reasons;

    // Passed as a percentage of all, 0 when there is none.
    double YieldPercent() const;

    bool operator==(const ReportLine&) const = default;
};

inline constexpr size_t kReportedReasons = 3;

// The rows summed per chip and file, in order of chip, then file.
std::vector<ReportLine> BuildReport(const std::vector<ProductionRow>& rows);

// The report as a table for a terminal.
void WriteReport(const std::vector<ReportLine>& lines, std::ostream& out);

} // namespace kvw::production
