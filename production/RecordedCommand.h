#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "production/ProductionRecorder.h"

namespace kvw::production {

// A recorded command of the table (auto, compare and the chip operations), run through recorder.
RecordedRun RunRecorded(ProductionRecorder& recorder, const CommandRow& command);

// What the production record adds to the log, in this order: what became of the serial series
// or the number compare read, "program: serial number 17" (with
// " (void: the chip failed)" when the chip failed), "program refused: ..." when the command did
// not run, "program: ..." when its row could not be stored.
std::vector<std::string> RecordedMessages(const std::string& name, const RecordedRun& run);

} // namespace kvw::production
