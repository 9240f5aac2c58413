#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/ProgramFolders.h"

namespace kvw::cli {

// Exit statuses scripts rely on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitRejected = 2;
inline constexpr int kExitPortUnavailable = 3; // the port could not be opened: nothing was sent
inline constexpr int kExitNoWriter = 4; // the start-up connection got no answer it accepts
inline constexpr int kExitUsage = 64;
inline constexpr int kExitInterrupted = 130; // Ctrl+C, as a shell reports SIGINT

struct CliContext {
    // The folders found without a --folder option; asked only when a command needs them, since
    // finding them makes the user's folders.
    std::function<ProgramFolders()> defaultFolders;
    std::ostream& out;
    std::ostream& err;
    std::stop_token stop {}; // Ctrl+C: the Writer's exchanges stop at their next block or wait

    // The folder of a --folder option holds everything; without one, the default folders.
    ProgramFolders Folders(const std::optional<std::string>& chosen) const
    {
        return chosen ? ProgramFolders::Single(FolderMode::Chosen, *chosen) : defaultFolders();
    }
};

// One subcommand of kvw7310-cli: its name, a usage line and a summary for --help, and its entry point, which
// gets the arguments after the subcommand's name.
struct CliCommand {
    using Entry = int (*)(const std::vector<std::string>& args, CliContext& context);
    const char* name;
    const char* usage;
    const char* summary;
    Entry run;
};

} // namespace kvw::cli
