#include "production/ProductionReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <tuple>

namespace kvw::production {

namespace {

struct Tally {
    uint64_t passed = 0;
    uint64_t failed = 0;
    std::map<std::string, uint64_t> reasons;
};

std::vector<std::pair<std::string, uint64_t>> MostFrequent(const std::map<std::string, uint64_t>& reasons)
{
    std::vector<std::pair<std::string, uint64_t>> sorted(reasons.begin(), reasons.end());
    // Stable, so that reasons seen as often stay in text order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sorted.size() > kReportedReasons)
        sorted.resize(kReportedReasons);
    return sorted;
}

std::string Cell(const std::string& text, size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

} // namespace

double ReportLine::YieldPercent() const
{
    uint64_t all = passed + failed;
    return all == 0 ? 0.0 : 100.0 * static_cast<double>(passed) / static_cast<double>(all);
}

std::vector<ReportLine> BuildReport(const std::vector<ProductionRow>& rows)
{
    std::map<std::tuple<std::string, std::string, std::string>, Tally> tallies;
    for (const ProductionRow& row : rows) {
        // Rows the line's server does not have yet are counted apart.
        Tally& tally = tallies[{ row.origin.job, row.chip, row.waiting ? row.fileName + " (waiting)" : row.fileName }];
        if (row.passed) {
            ++tally.passed;
        } else {
            ++tally.failed;
            ++tally.reasons[row.failureReason];
        }
    }
    std::vector<ReportLine> lines;
    for (const auto& [key, tally] : tallies) {
        const auto& [job, chip, file] = key;
        lines.push_back({ job, chip, file, tally.passed, tally.failed, MostFrequent(tally.reasons) });
    }
    return lines;
}

void WriteReport(const std::vector<ReportLine>& lines, std::ostream& out)
{
    size_t jobWidth = 0; // no column while no line has a job
    size_t chipWidth = 4;
    size_t fileWidth = 4;
    for (const ReportLine& line : lines) {
        if (!line.job.empty())
            jobWidth = std::max({ jobWidth, line.job.size(), size_t { 3 } });
        chipWidth = std::max(chipWidth, line.chip.size());
        fileWidth = std::max(fileWidth, line.fileName.size());
    }
    auto job = [jobWidth](const std::string& text) { return jobWidth == 0 ? std::string() : Cell(text, jobWidth + 2); };
    out << job("job") << Cell("chip", chipWidth + 2) << Cell("file", fileWidth + 2)
        << "  passed  failed   yield  most frequent failures\n";
    for (const ReportLine& line : lines) {
        char counts[64];
        std::snprintf(counts, sizeof counts, "%8llu%8llu%7.1f%%  ", static_cast<unsigned long long>(line.passed),
            static_cast<unsigned long long>(line.failed), line.YieldPercent());
        out << job(line.job) << Cell(line.chip, chipWidth + 2) << Cell(line.fileName, fileWidth + 2) << counts;
        std::string separator;
        for (const auto& [reason, count] : line.reasons) {
            out << separator << reason << " (" << count << ")";
            separator = "; ";
        }
        out << "\n";
    }
}

} // namespace kvw::production
