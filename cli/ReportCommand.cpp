// kvw7310-cli report: the production record of this station, or of the line when a server is
// given, summed per chip and file or written whole as CSV or JSON Lines. The rows are read a page
// at a time and each goes out or into the sums as it comes, so that a report of a record of
// millions of rows takes no more memory than one of ten.

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/JsonEvents.h"
#include "cli/StoreOption.h"
#include "platform/Terminal.h"
#include "production/CsvExport.h"
#include "production/ProductionDatabase.h"
#include "production/ProductionReport.h"
#include "production/StoreAddress.h"
#include "production/UtcTime.h"

namespace kvw::cli {

namespace {

enum class Format { Summary, Csv, JsonLines };

struct ReportArgs {
    std::optional<std::string> folder;
    production::RowFilter filter;
    std::optional<std::string> store;
    Format format = Format::Summary;
};

// What an option does with its value: what is wrong with the value, or empty when it is taken.
using TakeValue = std::string (*)(ReportArgs& parsed, const std::string& value);

const std::pair<const char*, TakeValue> kReportOptions[] = {
    { "--since",
        [](ReportArgs& parsed, const std::string& value) -> std::string {
            if (!production::IsUtcDateText(value))
                return "--since: " + value + " is no DATE";
            parsed.filter.since = value;
            return {};
        } },
    { "--chip",
        [](ReportArgs& parsed, const std::string& value) -> std::string {
            parsed.filter.chip = value;
            return value.empty() ? "--chip takes a chip's name" : "";
        } },
    { "--job",
        [](ReportArgs& parsed, const std::string& value) -> std::string {
            parsed.filter.job = value;
            return value.empty() ? "--job takes a job's name" : "";
        } },
    { "--store",
        [](ReportArgs& parsed, const std::string& value) {
            parsed.store = value;
            return production::StoreAddressProblem(value);
        } },
    { "--folder",
        [](ReportArgs& parsed, const std::string& value) -> std::string {
            parsed.folder = value.ends_with('/') ? value : value + '/';
            return value.empty() ? "--folder takes a folder" : "";
        } },
};

OptionGrammar ReportGrammar()
{
    OptionGrammar grammar { .valued = {}, .flags = { "--csv", "--json" } };
    for (const auto& [name, take] : kReportOptions)
        grammar.valued.insert(name);
    return grammar;
}

// The arguments, or what is wrong with them.
std::variant<ReportArgs, std::string> ParseReportArgs(const std::vector<std::string>& args)
{
    auto read = ParseCommandArgs(args, ReportGrammar());
    if (auto* problem = std::get_if<std::string>(&read))
        return *problem;
    const CommandArgs& words = std::get<CommandArgs>(read);
    if (!words.operands.empty())
        return "unknown operand " + words.operands.front();
    if (words.Flag("--csv") && words.Flag("--json"))
        return "--csv and --json do not go together";
    ReportArgs parsed;
    parsed.format = words.Flag("--csv") ? Format::Csv : words.Flag("--json") ? Format::JsonLines : Format::Summary;
    for (const auto& [name, take] : kReportOptions) {
        if (auto value = words.Value(name); value) {
            if (std::string problem = take(parsed, *value); !problem.empty())
                return problem;
        }
    }
    return parsed;
}

// The rows in the format asked, each as it comes.
class ReportOutput {
public:
    ReportOutput(Format format, std::ostream& out)
        : format_(format)
        , out_(out)
    {
    }

    void Add(const production::ProductionRow& row)
    {
        if (format_ == Format::Csv && rows_ == 0)
            production::WriteCsvHeader(out_);
        ++rows_;
        if (format_ == Format::Csv)
            production::WriteCsvLine(row, out_);
        else if (format_ == Format::JsonLines)
            WriteJsonRow(row, out_);
        else
            tally_.Add(row);
    }

    // The summary's tables; the CSV's header line when no row came.
    void End()
    {
        if (format_ == Format::Csv && rows_ == 0)
            production::WriteCsvHeader(out_);
        if (format_ == Format::Summary)
            production::WriteReport(tally_.Result(), out_);
    }

    uint64_t rows() const { return rows_; }

private:
    Format format_;
    std::ostream& out_;
    uint64_t rows_ = 0;
    production::ReportTally tally_;
};

} // namespace

int RunReport(const std::vector<std::string>& args, CliContext& context)
{
    auto arguments = ParseReportArgs(args);
    if (auto* problem = std::get_if<std::string>(&arguments)) {
        context.err << "kvw7310-cli: report: " << *problem << "\nusage: kvw7310-cli " << kReportUsage
                    << "\n    DATE: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], UTC\n";
        return kExitUsage;
    }
    const ReportArgs& parsed = std::get<ReportArgs>(arguments);
    WarnOfPasswordOnCommandLine(parsed.store, context);
    const production::ServerChoice server = StationServer(parsed.store, parsed.folder, context);
    if (!ChosenStoreIsSound(server, context))
        return kExitUsage;
    production::ProductionDatabase database(context.Folders(parsed.folder).data, server.connection);
    std::stop_callback interrupt(context.stop, [&database] { database.Interrupt(); });
    if (parsed.format == Format::Csv)
        WriteStandardOutputAsBytes(); // the CSV's CR LF as they are, on every system
    ReportOutput output(parsed.format, context.out);
    auto add = [&output](const production::ProductionRow& row) { output.Add(row); };
    production::StoreStatus read = database.store().EachRow(parsed.filter, add);
    if (read.ok()) {
        output.End();
        return kExitOk;
    }
    context.err << "kvw7310-cli: the production record cannot be read: " << read.text() << "\n";
    if (context.stop.stop_requested())
        return kExitInterrupted;
    // Rows already out are not shown again; a summary of part of the record is not shown at all.
    if (output.rows() != 0) {
        if (parsed.format != Format::Summary)
            context.err << "kvw7310-cli: the rows written stop after the first " << output.rows() << "\n";
        return kExitFailed;
    }
    // A station of a line still shows what it holds for the server.
    auto waiting = database.WaitingRows(parsed.filter);
    if (!waiting.ok() || waiting.value().empty())
        return kExitFailed;
    context.err << "kvw7310-cli: shown: the " << waiting.value().size()
                << " rows that wait at this station for the server, marked (waiting)\n";
    for (const production::ProductionRow& row : waiting.value())
        output.Add(row);
    output.End();
    return kExitFailed;
}

} // namespace kvw::cli
