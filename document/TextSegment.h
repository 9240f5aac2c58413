#pragma once

#include <string>
#include <utility>

namespace kvw {

// One line of the operation log.
struct TextSegment {
    TextSegment()
        : text("START")
    {
    }
    explicit TextSegment(std::string line, std::string why = {})
        : text(std::move(line))
        , reason(std::move(why))
    {
    }

    std::string text;
    std::string reason; // beside a FAIL line: why it failed; never part of the line
};

} // namespace kvw
