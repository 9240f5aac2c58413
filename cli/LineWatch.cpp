#include "cli/LineWatch.h"

#include <cstdio>
#include <limits>

namespace kvw::cli {

namespace {

// A burst is summarised by its length and its first bytes: the operation code, the packet's
// header or the status byte, which tell the exchange apart.
constexpr size_t kSummaryBytes = 8;

} // namespace

bool LineWatch::Open(int verbosity, const std::string& tracePath, std::ostream& err)
{
    verbose_ = verbosity > 0 ? &err : nullptr;
    shownBytes_ = verbosity > 1 ? std::numeric_limits<size_t>::max() : kSummaryBytes;
    return trace_.Open(tracePath);
}

void LineWatch::Sent(std::span<const uint8_t> bytes)
{
    bytesMoved_ += bytes.size();
    trace_.Record(Transcript::Direction::FromPc, bytes);
    Summarise("sent", bytes);
}

void LineWatch::Received(std::span<const uint8_t> bytes)
{
    bytesMoved_ += bytes.size();
    trace_.Record(Transcript::Direction::FromWriter, bytes);
    Summarise("received", bytes);
}

void LineWatch::Summarise(const char* direction, std::span<const uint8_t> bytes) const
{
    if (!verbose_)
        return;
    std::string line = std::string("kvw7310-cli: ") + direction + " " + std::to_string(bytes.size())
        + (bytes.size() == 1 ? " byte:" : " bytes:");
    for (uint8_t byte : bytes.first(std::min(bytes.size(), shownBytes_))) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    if (bytes.size() > shownBytes_)
        line += " ...";
    *verbose_ << line << "\n";
}

} // namespace kvw::cli
