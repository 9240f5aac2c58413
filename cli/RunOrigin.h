#pragma once

#include "cli/HeadlessOptions.h"
#include "production/RowOrigin.h"

namespace kvw::cli {

// What the run's rows name: the job it runs, else the file --open loads, by their SHA-256.
production::RowOrigin OriginOf(const HeadlessOptions& options);

} // namespace kvw::cli
