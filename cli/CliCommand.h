#pragma once

#include <iosfwd>
#include <stop_token>
#include <string>
#include <vector>

namespace kvw::cli {

// Exit statuses scripts rely on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitRejected = 2;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInterrupted = 130; // Ctrl+C, as a shell reports SIGINT

struct CliContext {
    std::string programFolder; // the folder of the executable, ending in '/'
    std::ostream& out;
    std::ostream& err;
    std::stop_token stop {}; // Ctrl+C: the Writer's exchanges stop at their next block or wait
};

// One subcommand of kvw7310-cli: its name, a usage line and a summary for --help, and its entry point, which
// gets the arguments after the subcommand's name.
struct CliCommand {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const std::vector<std::string>& args, CliContext& context);
};

} // namespace kvw::cli
