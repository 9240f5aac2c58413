/*
 * Turns the command line into the run of one command and its exit status. Main prepares the
 * process, reads the arguments, answers help requests and bad arguments itself, and otherwise
 * looks the command up in kCliCommands, leaving whatever has no row there to RunHeadless. The same
 * table supplies the names given to the command line reader and the rows of the help text, so a
 * file command is added in one place. Help that was asked for goes to stdout, complaints about the
 * arguments to stderr.
 */
#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/CommandTable.h"
#include "cli/CliCommand.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "platform/GuardedMain.h"
#include "platform/Interruption.h"
#include "platform/ProgramStart.h"
#include "platform/SystemFolders.h"

namespace {

using kvw::cli::CliCommand;

// The file commands, one row each; every other first word starts the program without windows.
const std::vector<CliCommand> kCliCommands {
    { "catalog", kvw::cli::kCatalogUsage, "list the chip catalogue in the order of the chip list",
        kvw::cli::RunCatalog },
    { "info", kvw::cli::kInfoUsage, "print a chip's size in bytes, then its information text", kvw::cli::RunInfo },
    { "convert", kvw::cli::kConvertUsage,
        "convert a binary, Intel HEX, Motorola S-record or ELF file to its flat image from chip address 0\n"
        "      (fill FF, limit 16 MiB); --base: the file address that is chip address 0",
        kvw::cli::RunConvert },
    { "hex2bin", kvw::cli::kHex2BinUsage, "the same as convert", kvw::cli::RunConvert },
    { "isp", kvw::cli::kIspUsage,
        "replace the Writer's firmware with FILE (any format convert reads) after connecting as start-up does;\n"
        "      exit 0 ISP Update =>PASS, 1 =>CANCEL",
        kvw::cli::RunIsp },
    { "ports", kvw::cli::kPortsUsage,
        "list the serial ports: COM number, device path, /dev/serial/by-id name, description, USB id,\n"
        "      serial number (tab-separated)",
        kvw::cli::RunPorts },
    { "--version", kvw::cli::kVersionUsage, "print the program's version and the folders it uses",
        kvw::cli::RunVersion },
    { "report", kvw::cli::kReportUsage,
        "the production record per job, chip and file: the chip runs (program, transfer, auto) passed,\n"
        "      failed and cancelled, their yield, the most frequent failures, then the other commands\n"
        "      apart; --csv writes every row, oldest first, as CSV; --json as JSON Lines, one object a\n"
        "      row named as the CSV's columns",
        kvw::cli::RunReport },
    { "job", kvw::cli::kJobUsage,
        "production jobs: create writes JOB (TOML) fixing the chip, the image (copied beside it, with its\n"
        "      SHA-256), its loading, the configuration, the auto run, the serial numbers, the store and the\n"
        "      SHA-256 of the chip's files; check prints it and checks them and its signature (JOB.sig);\n"
        "      run runs its auto run on every Writer named, refusing (exit 2, before any port is opened) a\n"
        "      job that no longer matches or whose signature fails, and any option that would change the\n"
        "      job (exit 64); keygen writes a minisign key pair (KEY, unencrypted and the user's alone, and\n"
        "      KEY.pub); sign writes JOB.sig, which minisign verifies. A station with a trusted key\n"
        "      (--trust, or TrustedJobKey=PATH in Production.ini) runs only jobs that key signed",
        kvw::cli::RunJob },
    { "store", kvw::cli::kStoreUsage,
        "create the line server's production record, or bring it up to this version (idempotent;\n"
        "      its administrator's: the stations then need only SELECT, INSERT and EXECUTE on\n"
        "      kvw_next_serial)",
        kvw::cli::RunStore },
};

// The summary starts six columns in. A summary of several lines carries its own line breaks and
// the same six spaces, as PrintCommand indents just the first line.
void PrintCommand(std::ostream& stream, const CliCommand& command)
{
    stream << "  kvw7310-cli " << command.usage << "\n      " << command.summary << "\n";
}

// The chip operations have no rows in kCliCommands, so their usage and their list come from
// HeadlessUsage and CommandHelp. The exit statuses in between are plain text, to be edited by hand
// whenever a status changes.
void PrintHeadless(std::ostream& stream)
{
    stream << "  kvw7310-cli " << kvw::cli::HeadlessUsage() << "\n"
           << "      run chip operations as the program does, printing the log; connects first as\n"
           << "      start-up does unless the first command is connect. PORT is a COM number or a\n"
           << "      device path. -q: the log lines only, no advice, no progress; -v: each burst on\n"
           << "      the line on stderr, -vv with every byte; --trace FILE: every byte, timestamped;\n"
           << "      --dry-run: check every input, open nothing, send nothing; --no-record: leave no\n"
           << "      production record; --json: JSON Lines on stdout in place of the log, an object per\n"
           << "      log line, per command's result and a summary at the end (the schema:\n"
           << "      kvw7310-cli-events.schema.json), messages on stderr. Exit status: 0 every command\n"
           << "      passed, 1 one failed or did not run, 2 an input was rejected, 3 the port could not be\n"
           << "      opened, 4 the start-up connection got no accepted answer, 64 bad arguments, 130\n"
           << "      stopped by Ctrl+C (after the FAIL line of the command it stopped), 70 an unexpected\n"
           << "      failure (out of memory). compare reads the chip twice into an image of its own and\n"
           << "      lists the bytes that differ from the buffer. With several ports (or --repeat or\n"
           << "      --until-fail) every Writer runs the commands at once, its lines prefixed with its\n"
           << "      port, stopping at its first failure; a summary table follows, and the status is 0\n"
           << "      only when every Writer passed every command. read, new and save run on one Writer\n"
           << "      only. The commands:\n"
           << kvw::cli::CommandHelp();
}

void PrintUsage(std::ostream& stream)
{
    stream << "usage: kvw7310-cli [OPTIONS] COMMAND [ARGS]\n"
           << "    options before or after the command, as --port 1 or --port=1; -- ends the options;\n"
           << "    -p --port, -c --chip, -q --quiet, -v --verbose (-vv: every byte), -h --help, -V --version;\n"
           << "    kvw7310-cli help [COMMAND] or COMMAND --help: the help of one command\n";
    for (const auto& command : kCliCommands)
        PrintCommand(stream, command);
    PrintHeadless(stream);
}

// The help of the command named, or of all of them.
void PrintHelp(std::ostream& stream, const std::string& name)
{
    // Just the file commands are searched. An empty name, or that of a chip operation, matches no
    // row and gets the whole usage, which includes the help of the chip operations.
    auto command = std::ranges::find_if(kCliCommands, [&](const CliCommand& row) { return name == row.name; });
    if (command == kCliCommands.end()) {
        PrintUsage(stream);
        return;
    }
    stream << "usage:\n";
    PrintCommand(stream, *command);
}

// The views borrow the names held by kCliCommands, which outlives Main, so nothing is copied and
// they stay valid while the arguments are read.
std::vector<std::string_view> CommandNames()
{
    std::vector<std::string_view> names;
    for (const auto& command : kCliCommands)
        names.emplace_back(command.name);
    return names;
}

int Main(int argc, char** argv)
{
    // Process-wide setup comes before the arguments are read and before any command can open or
    // create a file.
    kvw::HoldStandardStreams();
    kvw::KeepNewFilesPrivate();
    std::vector<std::string> args = kvw::ProgramArguments(argc, argv);
    // An empty command line counts as a mistake: the same help text goes to stderr with
    // kExitUsage, where a request for help ends in kExitOk.
    if (args.empty()) {
        PrintUsage(std::cerr);
        return kvw::cli::kExitUsage;
    }
    const std::vector<std::string_view> names = CommandNames();
    auto read = kvw::cli::ReadCommandLine(args, names);
    // The reader gives back a message in place of a CommandLine when it cannot accept the
    // arguments. This return has to stay ahead of the std::get below, which throws if the variant
    // holds anything but a CommandLine.
    if (auto* problem = std::get_if<std::string>(&read)) {
        std::cerr << "kvw7310-cli: " << *problem << "\n(kvw7310-cli --help lists the commands and options)\n";
        return kvw::cli::kExitUsage;
    }
    // A reference into read, used up to the end of the run, so read must not be moved from or
    // reassigned after this.
    const kvw::cli::CommandLine& line = std::get<kvw::cli::CommandLine>(read);
    // A name that is no command of either kind is a mistyped one, not a question for the whole help.
    if (line.help && !line.topic.empty() && kvw::FindCommand(line.topic) == nullptr) {
        std::cerr << "kvw7310-cli: help: no command " << line.topic
                  << "\n(kvw7310-cli --help lists the commands and options)\n";
        return kvw::cli::kExitUsage;
    }
    if (line.help) {
        PrintHelp(std::cout, line.command);
        return kvw::cli::kExitOk;
    }
    // The command runs inside RunInterruptibly because that is where the stop token comes from;
    // the context carries it on to the command.
    int status = kvw::RunInterruptibly([&](std::stop_token stop) {
        // The folder search is handed over as a function, not as its result, so building the
        // context does not look for any folder.
        kvw::cli::CliContext context { [] { return kvw::FindProgramFolders(std::nullopt); }, std::cout, std::cerr,
            stop };
        // Names are compared whole and the first match returns, so the order of the rows shapes
        // the help text alone as long as the names differ. Both convert and hex2bin lead to
        // RunConvert.
        for (const auto& command : kCliCommands) {
            if (line.command == command.name)
                return command.run(line.args, context);
        }
        // Matching no row is no error here: RunHeadless gets the same arguments and context, and
        // its status becomes that of the run.
        return kvw::cli::RunHeadless(line.args, context);
    });
    // A run that another signal stopped ends as a shell reports that signal (SIGTERM 143, a
    // closed output 141), though the program handled it.
    int signal = kvw::StoppingSignal();
    // Both conditions are needed. A run that ended with another status keeps it even if a signal
    // came in late, and kExitInterrupted stands as it is when no signal number is known. SIGTERM
    // is 15, so 128 + 15 gives 143; SIGPIPE is 13 and gives 141.
    return status == kvw::cli::kExitInterrupted && signal != 0 ? 128 + signal : status;
}

} // namespace

// The whole of Main, argument reading and help included, runs inside GuardedMain, so an exception
// from any step reaches GuardedMain before it could leave main.
int main(int argc, char** argv)
{
    return kvw::GuardedMain("kvw7310-cli", [&] { return Main(argc, argv); });
}
