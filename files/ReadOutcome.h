#pragma once

#include <string>

namespace kvw {

enum class ReadStatus {
    Read, // every record or section was read; the builder decides what lies outside the chip
    Unreadable, // the file could not be opened or read
    Malformed, // the content breaks its format; problem says where and how
};

// What a firmware reader made of a file.
struct [[nodiscard]] ReadOutcome {
    ReadStatus status = ReadStatus::Read;
    std::string problem;
};

} // namespace kvw
