#pragma once

#include <ostream>
#include <span>
#include <string>

#include "link/Transcript.h"
#include "link/WatchedPort.h"

namespace kvw::cli {

// What -v and --trace show of the line: a one-line summary of each burst on stderr (-vv: with
// every byte of it), and every byte in the simulated Writer's transcript form.
class LineWatch final : public PortWatcher {
public:
    // false when the trace file cannot be created; an empty path traces nothing.
    bool Open(int verbosity, const std::string& tracePath, std::ostream& err);

    void Sent(std::span<const uint8_t> bytes) override;
    void Received(std::span<const uint8_t> bytes) override;

    // Every byte that has crossed the line so far, both ways.
    uint64_t bytesMoved() const { return bytesMoved_; }

private:
    void Summarise(const char* direction, std::span<const uint8_t> bytes) const;

    std::ostream* verbose_ = nullptr;
    size_t shownBytes_ = 0; // of each burst
    uint64_t bytesMoved_ = 0;
    Transcript trace_;
};

} // namespace kvw::cli
