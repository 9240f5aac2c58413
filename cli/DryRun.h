#pragma once

#include "cli/CliCommand.h"
#include "cli/HeadlessOptions.h"

namespace kvw::cli {

// --dry-run: reads and checks the record, the chip and its files, the file to open and the
// options as the run would, then says what it would do. Opens no port, sends nothing, writes
// nothing. kExitOk when the run could go ahead, kExitRejected when an input would stop it.
int RunDryRun(const HeadlessOptions& options, CliContext& context);

} // namespace kvw::cli
