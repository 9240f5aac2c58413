/*
 * Sums production rows into counts per group and prints them as text tables. Add files each row
 * under job, chip, file and command, in one map for chip runs and another for other commands.
 * Result turns both maps into lines in key order, and WriteReport sets these in columns as wide as
 * their longest text. The tallies stay as they are when a result is taken, so more rows can be
 * added afterwards.
 */
#include "production/ProductionReport.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace kvw::production {

namespace {

// The map hands the reasons over in text order: A 2, B 5, C 2 comes out as B, A, C, and only then
// is the list cut to kReportedReasons.
std::vector<std::pair<std::string, uint64_t>> MostFrequent(const std::map<std::string, uint64_t>& reasons)
{
    std::vector<std::pair<std::string, uint64_t>> sorted(reasons.begin(), reasons.end());
    // Stable, so that reasons seen as often stay in text order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sorted.size() > kReportedReasons)
        sorted.resize(kReportedReasons);
    return sorted;
}

// Text that fills or overruns the width still gets one space, so neighbouring cells never run
// together.
std::string Cell(const std::string& text, size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

// The widths 8, 8 and 11 match the headings "  passed", "  failed" and "  cancelled", so they must
// change together. Three 64-bit counts take at most 60 digits, which the buffer holds.
std::string Counts(const ReportLine& line)
{
    char counts[64];
    std::snprintf(counts, sizeof counts, "%8llu%8llu%11llu", static_cast<unsigned long long>(line.passed),
        static_cast<unsigned long long>(line.failed), static_cast<unsigned long long>(line.cancelled));
    return counts;
}

std::string Yield(const ReportLine& line)
{
    std::optional<double> percent = line.YieldPercent();
    if (!percent)
        return "       -";
    char yield[16];
    std::snprintf(yield, sizeof yield, "%7.1f%%", *percent);
    return yield;
}

std::string ReasonsText(const ReportLine& line)
{
    std::string text;
    for (const auto& [reason, count] : line.reasons)
        text += (text.empty() ? "" : "; ") + reason + " (" + std::to_string(count) + ")";
    return text;
}

// The starting widths are the lengths of the headings "chip", "file" and "command", so a column is
// never narrower than its heading.
struct Widths {
    size_t job = 0; // no column while no line has a job
    size_t chip = 4;
    size_t file = 4;
    size_t command = 7;
};

Widths WidthsOf(const std::vector<ReportLine>& lines)
{
    Widths widths;
    for (const ReportLine& line : lines) {
        // One line with a job opens the column for the whole table, at least 3 wide for its
        // heading; lines without a job then get blanks there.
        if (!line.job.empty())
            widths.job = std::max({ widths.job, line.job.size(), size_t { 3 } });
        widths.chip = std::max(widths.chip, line.chip.size());
        widths.file = std::max(widths.file, line.fileName.size());
        widths.command = std::max(widths.command, line.command.size());
    }
    return widths;
}

std::string JobCell(const std::string& text, const Widths& widths)
{
    return widths.job == 0 ? std::string() : Cell(text, widths.job + 2);
}

} // namespace

// Cancelled runs count neither way: 45 passed, 5 failed and 3 cancelled give 90.0. A line that
// names a command is no chip run and has no yield, and with nothing judged there is nothing to
// divide by.
std::optional<double> ReportLine::YieldPercent() const
{
    uint64_t judged = passed + failed;
    if (!command.empty() || judged == 0)
        return std::nullopt;
    return 100.0 * static_cast<double>(passed) / static_cast<double>(judged);
}

void ReportTally::Add(const ProductionRow& row)
{
    // Rows the line's server does not have yet are counted apart.
    std::string file = row.waiting ? row.fileName + " (waiting)" : row.fileName;
    bool chipRun = row.IsChipRun();
    // Chip runs leave the command part of the key empty, so different kinds of them on the same
    // job, chip and file share one line. A key seen first starts from an empty tally.
    Tally& tally
        = (chipRun ? chipRuns_ : otherCommands_)[{ row.origin.job, row.chip, file, chipRun ? "" : row.Command() }];
    switch (row.result) {
    case Verdict::Pass:
        ++tally.passed;
        break;
    case Verdict::Cancel:
        ++tally.cancelled;
        break;
    case Verdict::Fail:
        ++tally.failed;
        ++tally.reasons[row.failureReason];
        break;
    }
}

Report ReportTally::Result() const
{
    auto linesOf = [](const std::map<Key, Tally>& tallies) {
        std::vector<ReportLine> lines;
        // The key starts with the job, while ReportLine takes it last, hence the order of the
        // gets.
        for (const auto& [key, tally] : tallies)
            lines.push_back({ std::get<1>(key), std::get<2>(key), std::get<3>(key), tally.passed, tally.failed,
                tally.cancelled, MostFrequent(tally.reasons), std::get<0>(key) });
        return lines;
    };
    return { linesOf(chipRuns_), linesOf(otherCommands_) };
}

void WriteReport(const Report& report, std::ostream& out)
{
    Widths chips = WidthsOf(report.chipRuns);
    out << JobCell("job", chips) << Cell("chip", chips.chip + 2) << Cell("file", chips.file + 2)
        << "  passed  failed  cancelled   yield  most frequent failures\n";
    for (const ReportLine& line : report.chipRuns)
        out << JobCell(line.job, chips) << Cell(line.chip, chips.chip + 2) << Cell(line.fileName, chips.file + 2)
            << Counts(line) << Yield(line) << "  " << ReasonsText(line) << "\n";
    if (report.otherCommands.empty())
        return;
    // Measured apart from the chip runs, so a long name in one table does not widen the other.
    Widths others = WidthsOf(report.otherCommands);
    out << "\nother commands, not in the yield:\n"
        << JobCell("job", others) << Cell("chip", others.chip + 2) << Cell("file", others.file + 2)
        << Cell("command", others.command + 2) << "  passed  failed  cancelled  most frequent failures\n";
    for (const ReportLine& line : report.otherCommands)
        out << JobCell(line.job, others) << Cell(line.chip, others.chip + 2) << Cell(line.fileName, others.file + 2)
            << Cell(line.command, others.command + 2) << Counts(line) << "  " << ReasonsText(line) << "\n";
}

} // namespace kvw::production
