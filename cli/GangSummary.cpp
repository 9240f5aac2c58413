/*
 * Builds the closing table as rows of text cells, one heading row and one per station, then prints
 * them in aligned columns. StationRow turns a station's last result and its running counts into
 * cells, with the small formatters above it supplying the text. A last line names the stations
 * that failed a round or never passed one. The heading and StationRow must add the same columns in
 * the same order.
 */
#include "cli/GangSummary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iomanip>
#include <string>
#include <vector>

#include "gang/GangRunner.h"

namespace kvw::cli {

namespace {

using Row = std::vector<std::string>;

std::string OutcomeText(const Outcome& outcome)
{
    // Cancellation is tested first, so a stopped command reads as stopped whatever its cause or
    // verdict.
    if (outcome.cancelled())
        return "stopped";
    if (outcome.cause == Cause::SkippedChip)
        return "skipped";
    if (outcome.cause == Cause::NoFile)
        return "no file";
    return VerdictText(outcome.verdict);
}

// "KVW7310  Firmware Version : 3.7" -> "3.7".
std::string VersionOf(const StationResult& result)
{
    if (!result.connected)
        return "-";
    // Without a space find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is kept.
    return result.firmwareVersion.substr(result.firmwareVersion.find_last_of(' ') + 1);
}

std::string Seconds(uint64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(milliseconds) / 1000.0);
    return text;
}

// A reason may come in several lines (the production server's, with its hint); a table row is one.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        // Swallows the indentation and blank lines after the break: "refused\n  try again" becomes
        // "refused try again".
        while (i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1])))
            ++i;
        line += ' ';
    }
    return line;
}

Row StationRow(const GangRunner& runner, const Station& station)
{
    std::optional<StationResult> result = station.LastResult();
    Row row { station.port().Label(), result ? VersionOf(*result) : "-" };
    // A last round that ended early has fewer outcomes than the plan has commands; the rest show
    // "-" so the later columns stay in place.
    for (size_t i = 0; i < runner.plan().commands.size(); ++i)
        row.push_back(result && i < result->outcomes.size() ? OutcomeText(result->outcomes[i]) : "-");
    row.push_back(result ? Seconds(result->elapsedMs) : "-");
    row.push_back(std::to_string(station.passCount()));
    row.push_back(std::to_string(station.failCount()));
    // The last round decides between PASS and FAIL; a failure in an earlier round still shows
    // behind a PASS.
    if (!result)
        row.push_back("not run");
    else if (!result->passed)
        row.push_back("FAIL  " + OneLine(result->reason));
    else if (station.failCount() > 0)
        row.push_back("PASS  (last failure: " + OneLine(station.LastFailureReason()) + ")");
    else
        row.push_back("PASS");
    return row;
}

void PrintRows(std::ostream& out, const std::vector<Row>& rows)
{
    // Sized by the heading, so rows must not be empty and no row may have more cells than the
    // first.
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const Row& row : rows) {
        std::string line;
        // Pads to the column width plus two spaces: "port" in a column as wide as "COM12" gets 5 -
        // 4 + 2 = 3. The last cell is left unpadded, so no line ends in blanks.
        for (size_t i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i] + std::string(widths[i] - row[i].size() + 2, ' ') : row[i];
        out << line << "\n";
    }
}

} // namespace

void PrintGangSummary(std::ostream& out, const GangRunner& runner)
{
    Row heading { "port", "firmware" };
    for (const CommandRow* command : runner.plan().commands)
        heading.push_back(command->name);
    for (const char* column : { "time", "passed", "failed", "result" })
        heading.push_back(column);
    std::vector<Row> rows { heading };
    std::vector<std::string> failing;
    for (size_t i = 0; i < runner.size(); ++i) {
        const Station& station = runner.station(i);
        rows.push_back(StationRow(runner, station));
        // Counts over all rounds, so one failure lists the station even if its last round passed;
        // no passes at all covers a station that never finished a round.
        if (station.failCount() > 0 || station.passCount() == 0)
            failing.push_back(station.port().Label());
    }
    PrintRows(out, rows);
    if (failing.empty()) {
        out << "Every Writer passed every command.\n";
        return;
    }
    out << failing.size() << " of " << runner.size() << " Writers did not pass:";
    for (const std::string& port : failing)
        out << " " << port;
    out << "\n";
}

} // namespace kvw::cli
