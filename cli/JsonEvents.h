#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ops/Outcome.h"
#include "production/ProductionRow.h"

namespace kvw::cli {

// --json: what a run has to tell, as JSON Lines on out in place of the log. A gang's Writers tell
// theirs from their own threads, so every object is written whole under one lock.
class JsonEvents {
public:
    explicit JsonEvents(std::ostream& out)
        : out_(out)
    {
    }

    void Line(const std::string& port, const std::string& text);
    void Result(const std::string& port, const std::string& command, const Outcome& outcome,
        std::optional<uint64_t> serial, uint64_t durationMs);
    // The tally of every port's results; a port in ports that told none is counted with zeros.
    void Summary(const std::vector<std::string>& ports);

private:
    struct Tally {
        int passed = 0;
        int failed = 0;
        int cancelled = 0;
    };

    void Write(const std::string& json);

    std::ostream& out_;
    std::mutex mutex_;
    std::map<std::string, Tally> tallies_;
};

// What decided an outcome that did not pass, as a word a script can match: the exchange's
// failure ("no-reply") or the command's own cause ("differs").
std::string ReasonKind(const Outcome& outcome);

// report --json: a line of one object for the row, named as the CSV's columns.
void WriteJsonRow(const production::ProductionRow& row, std::ostream& out);

} // namespace kvw::cli
