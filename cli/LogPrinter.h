#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/StopReason.h"
#include "document/LogFollower.h"

namespace kvw::cli {

// Prints each log line once, as the log pane would show it, and the reason beside a line that
// has one on a line of its own on err: "reason: ...".
class LogPrinter {
public:
    LogPrinter(SysDoc& doc, std::function<void(const std::string&)> print, std::ostream& err)
        : follower_(doc, [print = std::move(print), &err](const TextSegment& line) {
            print(line.text);
            if (!line.reason.empty())
                err << "reason: " << ShownReason(line.reason) << "\n" << std::flush;
        })
    {
    }

private:
    LogFollower follower_;
};

} // namespace kvw::cli
