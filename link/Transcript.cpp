/*
 * Writes each burst as one line of text with its time and direction; without an open file, Record
 * returns at once.
 */
#include "link/Transcript.h"

#include <cstdio>

namespace kvw {

bool Transcript::Open(const std::string& path)
{
    // Restarts the clock, so times count from this call and not from construction.
    start_ = std::chrono::steady_clock::now();
    if (path.empty())
        return true;
    out_.open(path, std::ios::out | std::ios::trunc);
    return out_.is_open();
}

void Transcript::Record(Direction direction, std::span<const uint8_t> bytes)
{
    if (!out_.is_open() || bytes.empty())
        return;
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f", elapsed.count());
    std::string line = stamp;
    line += direction == Direction::FromPc ? " PC>" : " WR<";
    for (uint8_t byte : bytes) {
        // A space, two digits and the closing zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    out_ << line << '\n' << std::flush;
}

} // namespace kvw
