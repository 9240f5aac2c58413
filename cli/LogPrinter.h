#pragma once

#include <ostream>

#include "doc/LogFollower.h"

namespace kvw::cli {

// Prints each log line once, as the log pane would show it.
class LogPrinter {
public:
    LogPrinter(SysDoc& doc, std::ostream& out)
        : follower_(doc, [&out](const std::string& line) { out << line << "\n"
                                                               << std::flush; })
    {
    }

private:
    LogFollower follower_;
};

} // namespace kvw::cli
