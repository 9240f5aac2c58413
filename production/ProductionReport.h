#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "production/ProductionRow.h"

namespace kvw::production {

// One chip and file of the report, of a production job or of none.
struct ReportLine {
    std::string job;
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

// The rows summed per job, chip and file, in order of job (none first), chip, then file.
std::vector<ReportLine> BuildReport(const std::vector<ProductionRow>& rows);

// The report as a table for a terminal; a job column leads when a line has a job.
void WriteReport(const std::vector<ReportLine>& lines, std::ostream& out);

} // namespace kvw::production
