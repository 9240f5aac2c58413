#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace kvw {

// Every byte on the line, both ways, one line per burst: seconds since the start, the direction
// ("PC>" from the program, "WR<" from the Writer) and the bytes in hexadecimal, for example
// "0.012345 PC> 02". The simulated Writer and the program write the same form, so their two
// transcripts of one run can be read side by side. Each line is flushed at once, so a crash or a reader in another
// process still sees everything so far.
class Transcript {
public:
    enum class Direction { FromPc, FromWriter };

    // An empty path keeps no transcript; false when the file cannot be created.
    bool Open(const std::string& path);

    void Record(Direction direction, std::span<const uint8_t> bytes);

private:
    std::ofstream out_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace kvw
