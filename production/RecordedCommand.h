#pragma once

#include <optional>
#include <string>
#include <vector>

#include "production/ProductionRecorder.h"

namespace kvw::production {

// The commands the production record takes, by their names on the command line: auto and the
// chip operations, run through recorder; nullopt for the others (compare, the buffer's), which
// leave no row and are not run here.
std::optional<RecordedRun> RunRecorded(ProductionRecorder& recorder, const std::string& name);

// What the production record adds to the log, in this order: "program: serial number 17" (with
// " (void: the chip failed)" when the chip failed), "program refused: ..." when the command did
// not run, "program: ..." when its row could not be stored.
std::vector<std::string> RecordedMessages(const std::string& name, const RecordedRun& run);

} // namespace kvw::production
