#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/CommandArgs.h"
#include "job/JobCheck.h"

namespace kvw::cli {

// The job commands behind "kvw7310-cli job": each gets the words read against its own grammar,
// the job command's name taken off the operands.
int RunJobCreate(const CommandArgs& args, CliContext& context);
int RunJobCheck(const CommandArgs& args, CliContext& context);
int RunJobRun(const CommandArgs& args, CliContext& context);
int RunJobKeygen(const CommandArgs& args, CliContext& context);
int RunJobSign(const CommandArgs& args, CliContext& context);

// Each finding of a checked job on stderr, or why it could not be checked; true when it may run.
bool TellJobFindings(const job::JobResult<job::CheckedJob>& checked, std::ostream& err);

} // namespace kvw::cli
