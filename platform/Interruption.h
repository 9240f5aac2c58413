#pragma once

#include <functional>
#include <stop_token>
#include <string>

namespace kvw {

// Runs a command while Ctrl+C (SIGINT on POSIX, the console's Ctrl+C or Ctrl+Break on Windows),
// SIGTERM and SIGHUP ask it to stop through its token: the exchange ends at its next block or
// wait with its FAIL line, the record is written as usual, and the command returns what it
// returns for a stop (kvw7310-cli: kExitInterrupted). A second signal changes nothing; the
// command is already stopping. A closed output does not end the program: writes fail, and
// whoever notices asks for the stop with StopAsSignalled(SIGPIPE).
int RunInterruptibly(const std::function<int(std::stop_token stop)>& command);

// From any thread of the running command: stops it as the signal would.
void StopAsSignalled(int signal);

// The signal that asked the running command to stop, 0 while none has.
int StoppingSignal();

// "SIGTERM".
std::string SignalName(int signal);

} // namespace kvw
