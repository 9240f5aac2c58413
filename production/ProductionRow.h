#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ops/Outcome.h"
#include "production/RowOrigin.h"

namespace kvw::production {

// One operation of a recorded run and how it ended.
struct OperationResult {
    std::string name; // erase, blank, program, verify, security, transfer, read, compare
    Verdict result = Verdict::Fail;

    bool operator==(const OperationResult&) const = default;
};

// What the record keeps of one chip operation, compare or auto run.
struct ProductionRow {
    std::string id; // unique across every station: sending a row twice stores it once
    std::string timeUtc; // "2026-12-20T11:39:38.123Z", so that text order is time order
    std::string station; // the host name
    std::string port;
    std::string firmwareVersion;
    std::string chip;
    std::string fileName;
    uint64_t fileSize = 0;
    uint32_t checksum = 0; // the buffer image's, without any serial number
    int32_t configValue = 0;
    std::string kind; // "operation", "compare" or "auto"
    std::vector<OperationResult> operations;
    Verdict result = Verdict::Fail; // a cancelled run (Ctrl+C, Stop, SIGTERM) is neither passed nor failed
    uint64_t durationMs = 0;
    std::string failureReason;
    std::optional<uint64_t> serial; // void when the row did not pass
    RowOrigin origin; // the job and the hashes; empty in a row of an earlier version
    bool waiting = false; // read from the station's outbox: not yet on the line's server (not stored)

    bool passed() const { return result == Verdict::Pass; }
    // The command that made the row: "program", "compare", "auto".
    std::string Command() const;
    // Whether the row counts in the yield: a chip programmed (program, transfer, auto), not a
    // single erase, check or read.
    bool IsChipRun() const;

    bool operator==(const ProductionRow&) const = default;
};

} // namespace kvw::production
