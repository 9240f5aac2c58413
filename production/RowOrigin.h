#pragma once

#include <string>

namespace kvw::production {

// Where a run's image came from, for its rows: the production job it ran (none outside a job)
// and the SHA-256 of the job file and of the image file loaded into the buffer (empty when the
// run loaded none).
struct RowOrigin {
    std::string job;
    std::string jobSha256;
    std::string imageSha256;

    bool operator==(const RowOrigin&) const = default;
};

} // namespace kvw::production
