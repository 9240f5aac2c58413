#pragma once

#include <functional>
#include <stop_token>

namespace kvw {

// Runs a command while Ctrl+C (SIGINT on POSIX, the console's Ctrl+C or Ctrl+Break on Windows)
// asks it to stop through its token: the exchange ends at its next block or wait with its FAIL
// line, the record is written as usual, and the command returns what it returns for a stop
// (kvw7310-cli: kExitInterrupted). A second Ctrl+C changes nothing; the command is already
// stopping.
int RunInterruptibly(const std::function<int(std::stop_token stop)>& command);

} // namespace kvw
