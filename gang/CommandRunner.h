#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ops/OperationCommand.h"

namespace kvw {

class WriterApp;
struct GangCommand;

// How one command of the plan went on one Writer, with what a wrapper adds to it.
struct CommandResult {
    CommandOutcome outcome = CommandOutcome::Failed;
    std::string problem; // why the command counts as failed whatever its outcome: refused before the chip, say
    std::vector<std::string> notes; // for the display beside the log, a line each ("program: serial number 17")
};

// Runs the plan's commands on one Writer's application, for one run of the plan. The plan's
// seam for the shells: the command line's records each command and stamps serial numbers.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandResult Run(const GangCommand& command) = 0;
};

// Called on the Writer's own thread at the start of each run of the plan, with that Writer's
// application, which outlives the runner it makes.
using CommandRunnerFactory = std::function<std::unique_ptr<CommandRunner>(WriterApp& app)>;

} // namespace kvw
