#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ops/Outcome.h"

namespace kvw {

class SysDoc;
class WriterEngine;

// The firmware file dialog: the chosen path, or nothing when the user cancelled. It is asked
// only after the user has agreed to the update.
using FirmwareChooser = std::function<std::optional<std::string>()>;

// "Update(ISP)": two confirmations around the choice of the firmware file, then the loader
// exchange on the engine's open link, reported in the log. A confirmation answered no cancels it.
Outcome OnUpdateIsp(SysDoc& doc, WriterEngine& engine, const FirmwareChooser& chooseFile);

} // namespace kvw
