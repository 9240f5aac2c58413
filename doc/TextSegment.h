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
    explicit TextSegment(std::string line)
        : text(std::move(line))
    {
    }

    std::string text;
};

} // namespace kvw
