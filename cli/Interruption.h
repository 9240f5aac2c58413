#pragma once

#include <functional>
#include <stop_token>

namespace kvw::cli {

// Runs a command on a thread of its own while this thread waits for Ctrl+C (SIGINT), which asks
// the command to stop through its token: the exchange ends at its next block or wait with its
// FAIL line, the record is written as usual, and a command that stopped returns
// kExitInterrupted. A second Ctrl+C changes nothing; the command is already stopping.
int RunInterruptibly(const std::function<int(std::stop_token stop)>& command);

} // namespace kvw::cli
