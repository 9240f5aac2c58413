// kvw7310-cli job run: the job checked as the station trusts it, then its auto run on every
// Writer named, as the gang runs; nothing is opened when the check finds anything.

#include <cstdlib>
#include <memory>
#include <ostream>

#include "cli/Commands.h"
#include "cli/HeadlessOptions.h"
#include "cli/JobCommands.h"
#include "job/StationCheck.h"

namespace kvw::cli {

namespace {

int RunUsage(CliContext& context, const std::string& problem)
{
    context.err << "kvw7310-cli: job run: " << problem << "\nusage: kvw7310-cli " << kJobUsage << "\n";
    return kExitUsage;
}

} // namespace

// The words are settled first, then the job is checked, and only then does RunHeadlessOptions get
// to run. A usage mistake thus returns kExitUsage before the job is looked at.
int RunJobRun(const CommandArgs& args, CliContext& context)
{
    std::optional<std::string> portText = args.Value("--port");
    if (!portText)
        return RunUsage(context, "needs --port");
    // Asked before the parsed list is tested, so that a COM number out of range is named in the
    // message instead of getting the general one about --port.
    if (std::optional<int> outside = ComNumberOutsideRange(*portText))
        return RunUsage(context, "--port: COM" + std::to_string(*outside) + " is outside the COM numbers 1 to 255");
    // The single command is the auto run, with an empty argument; the job's own settings are
    // filled in after the check.
    HeadlessOptions options { .folder = args.Value("--folder"),
        .ports = ParsePortList(*portText),
        .quiet = args.Flag("--quiet"),
        .json = args.Flag("--json"),
        .commands = { { FindCommand(CommandDoing(CommandAction::Auto).name), {} } },
        .untilFail = args.Flag("--until-fail") };
    if (!options.ports)
        return RunUsage(context, "--port takes COM numbers or device paths, ranges such as 5-8, lists of them, or all");
    if (std::optional<std::string> rounds = args.Value("--repeat")) {
        options.repeat = std::atoi(rounds->c_str());
        // atoi stops at the first character that is no digit, so the number is turned back into
        // text and compared: "3x" gives 3, and "3" differs from "3x". "03" is refused the same
        // way, and "0" by the lower limit.
        if (options.repeat < 1 || std::to_string(options.repeat) != *rounds)
            return RunUsage(context, "--repeat takes a number of rounds, 1 or more");
    }
    auto checked
        = job::CheckJobAtStation(args.operands.front(), context.Folders(options.folder), args.Value("--trust"));
    if (!TellJobFindings(checked, context.err)) {
        context.err << "kvw7310-cli: the job was not run; no port was opened\n";
        return kExitRejected;
    }
    const job::JobFile& job = checked.value().job;
    // The options share ownership of a copy of the checked job, so whoever holds it does not
    // depend on this function's locals.
    options.job = std::make_shared<const job::CheckedJob>(checked.value());
    options.serial = job.serial;
    // An empty store leaves options.store unset, which job check shows as the station's own.
    if (!job.store.empty())
        options.store = job.store;
    return RunHeadlessOptions(options, context);
}

} // namespace kvw::cli
