#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/RowOrigin.h"

namespace kvw::production {

// One operation of a recorded run and how it ended.
struct OperationResult {
    std::string name; // erase, blank, program, verify, security, transfer, read
    bool passed = false;

    bool operator==(const OperationResult&) const = default;
};

// What the record keeps of one chip operation or one auto run.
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
    std::string kind; // "operation" or "auto"
    std::vector<OperationResult> operations;
    bool passed = false;
    uint64_t durationMs = 0;
    std::string failureReason;
    std::optional<uint64_t> serial; // void when the row did not pass
    RowOrigin origin; // the job and the hashes; empty in a row of an earlier version
    bool waiting = false; // read from the station's outbox: not yet on the line's server (not stored)

    bool operator==(const ProductionRow&) const = default;
};

} // namespace kvw::production
