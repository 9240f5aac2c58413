#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "production/ProductionRow.h"

namespace kvw::production {

// One chip and file of the report, for the chip runs or for one other command, of a production
// job or of none.
struct ReportLine {
    std::string chip;
    std::string fileName;
    std::string command; // the other command's name; empty for the chip runs
    uint64_t passed = 0;
    uint64_t failed = 0;
    uint64_t cancelled = 0; // neither passed nor failed: left out of the yield
    // The most frequent reasons of the failures with their counts, most frequent first.
    std::vector<std::pair<std::string, uint64_t>> reasons;
    std::string job; // empty for the rows of no job

    // Passed as a percentage of passed and failed; nothing for another command's line or a line
    // of cancelled runs only.
    std::optional<double> YieldPercent() const;

    bool operator==(const ReportLine&) const = default;
};

// The chip runs (program, transfer, auto), whose yield the report gives, and the other
// commands apart, each in order of job (none first), chip, then file (then command).
struct Report {
    std::vector<ReportLine> chipRuns;
    std::vector<ReportLine> otherCommands;

    bool operator==(const Report&) const = default;
};

inline constexpr size_t kReportedReasons = 3;

// The report summed row by row, so that it holds a count per chip, file and reason and never
// the rows themselves.
class ReportTally {
public:
    void Add(const ProductionRow& row);
    Report Result() const;

private:
    struct Tally {
        uint64_t passed = 0;
        uint64_t failed = 0;
        uint64_t cancelled = 0;
        std::map<std::string, uint64_t> reasons;
    };
    using Key = std::tuple<std::string, std::string, std::string, std::string>; // job, chip, file, command

    std::map<Key, Tally> chipRuns_;
    std::map<Key, Tally> otherCommands_;
};

// The report as tables for a terminal: the chip runs, then the other commands when there are any;
// a job column leads when a line has a job.
void WriteReport(const Report& report, std::ostream& out);

} // namespace kvw::production
