// kvw7310-cli report: the production record of this station, or of the line when a server is
// given, summed per chip and file or written whole as CSV or JSON Lines.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

struct ReportArgs {
    std::optional<std::string> folder;
    production::RowFilter filter;
    std::optional<std::string> store;
    bool csv = false;
    bool json = false;
};

std::optional<ReportArgs> ParseArgs(const std::vector<std::string>& args)
{
    ReportArgs parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--csv" || word == "--json") {
            (word == "--csv" ? parsed.csv : parsed.json) = true;
            continue;
        }
        if (i + 1 >= args.size())
            return std::nullopt;
        const std::string& value = args[++i];
        if (word == "--since" && production::IsUtcDateText(value))
            parsed.filter.since = value;
        else if (word == "--chip")
            parsed.filter.chip = value;
        else if (word == "--job")
            parsed.filter.job = value;
        else if (word == "--store" && production::StoreAddressProblem(value).empty())
            parsed.store = value;
        else if (word == "--folder" && !value.empty())
            parsed.folder = value.ends_with('/') ? value : value + '/';
        else
            return std::nullopt;
    }
    return parsed;
}

} // namespace

int RunReport(const std::vector<std::string>& args, CliContext& context)
{
    auto parsed = ParseArgs(args);
    if (!parsed || (parsed->csv && parsed->json)) {
        context.err << "usage: kvw7310-cli " << kReportUsage
                    << "\n    DATE: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], UTC\n";
        return kExitUsage;
    }
    WarnOfPasswordOnCommandLine(parsed->store, context);
    if (!EnvironmentStoreIsSound(parsed->store, context))
        return kExitUsage;
    production::ProductionDatabase database(
        context.Folders(parsed->folder).data, production::ChosenServerConnection(parsed->store));
    std::stop_callback interrupt(context.stop, [&database] { database.Interrupt(); });
    auto rows = database.store().Rows(parsed->filter);
    int status = kExitOk;
    if (!rows.ok()) {
        context.err << "kvw7310-cli: the production record cannot be read: " << rows.text() << "\n";
        if (context.stop.stop_requested())
            return kExitInterrupted;
        // A station of a line still shows what it holds for the server.
        rows = database.WaitingRows(parsed->filter);
        if (!rows.ok() || rows.value().empty())
            return kExitFailed;
        context.err << "kvw7310-cli: shown: the " << rows.value().size()
                    << " rows that wait at this station for the server, marked (waiting)\n";
        status = kExitFailed;
    }
    if (parsed->csv) {
        WriteStandardOutputAsBytes(); // the CSV's CR LF as they are, on every system
        production::WriteCsv(rows.value(), context.out);
        return status;
    }
    if (parsed->json) {
        WriteJsonRows(rows.value(), context.out);
        return status;
    }
    production::WriteReport(production::BuildReport(rows.value()), context.out);
    return status;
}

} // namespace kvw::cli
