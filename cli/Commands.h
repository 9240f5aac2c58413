#pragma once

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace kvw::cli {

// Converts a firmware file of any format to its flat binary image from chip address 0; hex2bin is
// its older name.
inline constexpr const char* kConvertUsage = "convert INPUT OUTPUT [--fill HH] [--limit BYTES] [--base ADDR]";
inline constexpr const char* kHex2BinUsage = "hex2bin INPUT OUTPUT [--fill HH] [--limit BYTES] [--base ADDR]";
int RunConvert(const std::vector<std::string>& args, CliContext& context);

// Lists the chip catalogue in the order of the chip list.
inline constexpr const char* kCatalogUsage = "catalog [--folder DIR]";
int RunCatalog(const std::vector<std::string>& args, CliContext& context);

// Prints a chip's size in bytes and its information text.
inline constexpr const char* kInfoUsage = "info NAME [--folder DIR]";
int RunInfo(const std::vector<std::string>& args, CliContext& context);

// Replaces the Writer's firmware with FILE through its loader, both confirmations answered OK.
inline constexpr const char* kIspUsage = "isp FILE [--folder DIR] [--port PORT]";
int RunIsp(const std::vector<std::string>& args, CliContext& context);

// The serial ports with their COM numbers, device paths, descriptions, USB ids and serial numbers.
inline constexpr const char* kPortsUsage = "ports [--folder DIR]";
int RunPorts(const std::vector<std::string>& args, CliContext& context);

// The program's version and the folders it uses.
inline constexpr const char* kVersionUsage = "--version [--folder DIR]";
int RunVersion(const std::vector<std::string>& args, CliContext& context);

// The line server's production record set up, or brought up to this version (its administrator's).
inline constexpr const char* kStoreUsage = "store init [--store postgresql://...]";
int RunStore(const std::vector<std::string>& args, CliContext& context);

// The production record: per chip and file, or every row as CSV or JSON Lines.
inline constexpr const char* kReportUsage
    = "report [--since DATE] [--chip NAME] [--job NAME] [--csv | --json] [--store postgresql://...] [--folder DIR]";
int RunReport(const std::vector<std::string>& args, CliContext& context);

// Production jobs: the engineer's create, check, keygen and sign; the operator's run, which runs
// the job's auto run on every Writer named and takes no option that would change the job.
inline constexpr const char* kJobUsage
    = "job create JOB --chip NAME --open FILE [--name NAME] [--at HEXTEXT] [--fill zero|full|keep]\n"
      "              [--config N] --auto-set LIST [--serial ADDRESS:WIDTH:FORMAT:START[:STEP]] [--store URL]\n"
      "              [--folder DIR]\n"
      "       kvw7310-cli job check JOB [--trust KEY.pub] [--folder DIR]\n"
      "       kvw7310-cli job run JOB --port PORTS [--repeat N] [--until-fail] [-q] [--json] [--trust KEY.pub]\n"
      "              [--folder DIR]\n"
      "       kvw7310-cli job keygen KEY\n"
      "       kvw7310-cli job sign JOB --key KEY";
int RunJob(const std::vector<std::string>& args, CliContext& context);

// The program without its windows: options as the dialogs would set them, then the commands.
inline constexpr const char* kHeadlessUsage
    = "[--folder DIR] [--port PORTS] [--chip NAME]\n"
      "              [--open FILE [--at HEXTEXT] [--base ADDR] [--fill zero|full|keep]]\n"
      "              [--config N] [--auto-set erase,blank,program,verify,compare,security] [--repeat N]\n"
      "              [--until-fail] [-q] [-v] [--trace FILE] [--dry-run] [--no-record] [--json]\n"
      "              [--store postgresql://...] [--serial ADDRESS:WIDTH:FORMAT:START[:STEP]] COMMAND...\n"
      "    PORTS: a COM number or a device path; several (1,3,5-8 or /dev/ttyUSB0,/dev/ttyUSB1) or all\n";
// kHeadlessUsage with its last line, the commands of the command table:
// "    COMMAND: connect erase ... new | save FILE".
std::string HeadlessUsage();
// One line for each command of the table, with its help.
std::string CommandHelp();
int RunHeadless(const std::vector<std::string>& args, CliContext& context);

struct HeadlessOptions;

// The options, parsed, run: a dry run, the run of one Writer or the gang run.
int RunHeadlessOptions(const HeadlessOptions& options, CliContext& context);

// The same commands on several Writers at once, each on its own thread, then a summary table.
int RunGang(const HeadlessOptions& options, CliContext& context);

} // namespace kvw::cli
