#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ops/Outcome.h"

namespace kvw {

class WriterApp;
struct CommandRow;

// How one command of the plan went on one Writer, with what a wrapper adds to it.
struct CommandResult {
    Outcome outcome; // the command's, or why a wrapper made it fail: refused before the chip, say
    std::vector<std::string> messages; // for the display beside the log ("program: serial number 17")
    std::optional<uint64_t> serial; // the serial number stamped into the chip
};

// Runs the plan's commands on one Writer's application, for one run of the plan. The plan's
// seam for the shells: the command line's records each command and stamps serial numbers.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandResult Run(const CommandRow& command) = 0;
};

// Called on the Writer's own thread at the start of each run of the plan, with that Writer's
// application, which outlives the runner it makes.
using CommandRunnerFactory = std::function<std::unique_ptr<CommandRunner>(WriterApp& app)>;

} // namespace kvw
