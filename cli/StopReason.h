#pragma once

#include <ostream>
#include <string>

namespace kvw::cli {

// The reason shown beside a log line: a command that a signal other than Ctrl+C stopped says
// which ("stopped by SIGTERM"); every other reason as it is.
std::string ShownReason(const std::string& reason);

// After a write to out: a closed output stops the run as SIGPIPE would.
void StopIfClosed(const std::ostream& out);

} // namespace kvw::cli
