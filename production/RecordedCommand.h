#pragma once

#include <optional>
#include <string>

#include "production/ProductionRecorder.h"

namespace kvw::production {

// The commands the production record takes, by their names on the command line: auto, compare
// and the chip operations, run through recorder; nullopt for the others (the buffer's), which
// leave no row and are not run here.
std::optional<RecordedRun> RunRecorded(ProductionRecorder& recorder, const std::string& name);

// "program: serial number 17", with " (void: the chip failed)" when the chip failed; empty when
// no number was stamped.
std::string SerialNumberNote(const std::string& name, const RecordedRun& run);

// "program refused: ..." when the command did not run, "program: ..." when its row could not be
// stored; empty when neither.
std::string ProblemNote(const std::string& name, const RecordedRun& run);

} // namespace kvw::production
